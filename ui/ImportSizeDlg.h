// The choice offered when imported pictures or GIF frames are of another size than the
// animation: scale them to fit, place them at the top-left corner, or open them as a new
// animation of their own size.
#pragma once

#include "ViewHost.h"

#include <memory>

class QMessageBox;
class QWidget;

CViewHost::EImportFit AskImportFit(QWidget* parent, CSize pictures, CSize animation);

// The box the question is asked in, for tests to read and press.
std::unique_ptr<QMessageBox> MakeImportFitBox(QWidget* parent, CSize pictures, CSize animation);
// The answer a pressed button of that box gives.
CViewHost::EImportFit ImportFitOfButton(const QMessageBox& box);
