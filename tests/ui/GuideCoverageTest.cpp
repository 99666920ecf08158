// The user guide against the program: every command of the command table is named in the
// guide (its menu entry by the whole menu path, a button by its tip's name, each key in the
// keyboard reference beside the command's name), and every picture the guide shows exists.
#include "CommandTable.h"
#include "MainFrame.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>

#include <algorithm>
#include <map>

namespace {

const QString HELP_DIR = QStringLiteral(TAVIMORO_HELP_DIR);

// Commands whose table entry has neither menu text nor a tip: the words the guide uses.
const std::map<int, QString> NAMES_OUTSIDE_THE_TABLE = {
    {ID_NEXT_TONE_PAGE, QStringLiteral("Next tone page")},
    {ID_PREV_TONE_PAGE, QStringLiteral("Previous tone page")},
};

// Qt's short key names, as the guide spells them out.
const std::map<QString, QString> KEY_NAMES_IN_GUIDE = {
    {QStringLiteral("Ins"), QStringLiteral("Insert")},
    {QStringLiteral("Del"), QStringLiteral("Delete")},
};

QString ReadGuide() {
    QFile file(HELP_DIR + QStringLiteral("/tavimoro.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// What a reader sees: tags gone, entities decoded, menu arrows as ">", spaces collapsed.
QString ToPlainText(const QString& html) {
    QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    text.replace(QChar(0x203A), QLatin1Char('>'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text.simplified();
}

// A menu entry as a reader names it: no mnemonic, no key after the tab, no "...".
QString CleanMenuText(const QString& menuText) {
    QString text = menuText.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    return text.trimmed();
}

// The name a command goes by: its menu entry, else its tip without the key in brackets.
QString CommandName(const CCommandInfo& info) {
    if (!info.strMenuText.isEmpty())
        return CleanMenuText(info.strMenuText);
    const auto known = NAMES_OUTSIDE_THE_TABLE.find(info.nId);
    if (known != NAMES_OUTSIDE_THE_TABLE.end())
        return known->second;
    QString tip = PromptToolTip(info.strPrompt).trimmed();
    tip.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)$")));
    return tip;
}

// Each menu entry of the window by its path, as "File > Export > *.gif".
void CollectMenuPaths(const QMenu& menu, const QString& path, std::map<QAction*, QString>& paths) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (const QMenu* sub = action->menu())
            CollectMenuPaths(*sub, path + QStringLiteral(" > ") + CleanMenuText(sub->title()),
                             paths);
        else
            paths[action] = path + QStringLiteral(" > ") + CleanMenuText(action->text());
    }
}

// Whether text names needle on its own, not only as the start of a longer name of the same
// list ("File > Export > *.gif" inside "File > Export > *.gif, optimised").
bool Mentions(QString text, const QString& needle, const QStringList& names) {
    for (const QString& longer : names)
        if (longer != needle && longer.startsWith(needle))
            text.remove(longer);
    return text.contains(needle);
}

// The keyboard reference's rows: the keys each names, in Qt's portable spelling, and the
// row's text.
struct CKeyRow {
    QStringList keys;
    QString strText;
};

std::vector<CKeyRow> ReadKeyRows(const QString& guide) {
    const qsizetype start = guide.indexOf(QStringLiteral("<h2 id=\"keys\""));
    if (start < 0)
        return {};
    qsizetype end = guide.indexOf(QStringLiteral("<h2"), start + 1);
    if (end < 0)
        end = guide.size();
    const QString section = guide.mid(start, end - start);

    static const QRegularExpression rowPattern(QStringLiteral("<tr>(.*?)</tr>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression comboPattern(
        QStringLiteral("(?:<kbd>[^<]*</kbd>\\+)*<kbd>[^<]*</kbd>"));
    static const QRegularExpression keyPattern(QStringLiteral("<kbd>([^<]*)</kbd>"));
    std::vector<CKeyRow> rows;
    for (const auto& row : rowPattern.globalMatch(section)) {
        CKeyRow keyRow;
        keyRow.strText = ToPlainText(row.captured(1));
        for (const auto& combo : comboPattern.globalMatch(row.captured(1))) {
            QStringList parts;
            for (const auto& key : keyPattern.globalMatch(combo.captured(0))) {
                QString name = ToPlainText(key.captured(1));
                for (const auto& [qtName, guideName] : KEY_NAMES_IN_GUIDE)
                    if (name == guideName)
                        name = qtName;
                parts << name;
            }
            keyRow.keys << parts.join(QLatin1Char('+'));
        }
        rows.push_back(keyRow);
    }
    return rows;
}

} // namespace

class CGuideCoverageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_strGuide = ReadGuide();
        QVERIFY2(!m_strGuide.isEmpty(), qPrintable(HELP_DIR + " holds no readable guide"));
        m_strText = ToPlainText(m_strGuide);
    }

    // A menu entry by its whole path; a command no menu shows by the name on its button.
    void everyCommandIsNamed() {
        CMainFrame frame;
        std::map<QAction*, QString> menuPaths;
        for (QAction* action : frame.menuBar()->actions())
            if (const QMenu* menu = action->menu())
                CollectMenuPaths(*menu, CleanMenuText(menu->title()), menuPaths);
        QStringList allPaths;
        for (const auto& [action, path] : menuPaths)
            allPaths << path;

        QStringList missing;
        for (const CCommandInfo& info : GetCommandTable()) {
            const auto path = menuPaths.find(frame.GetAction(info.nId));
            const QString name = CommandName(info);
            if (path != menuPaths.end()) {
                if (!Mentions(m_strText, path->second, allPaths))
                    missing
                        << QStringLiteral("%1: menu entry \"%2\"").arg(info.nId).arg(path->second);
            } else if (name.isEmpty()) {
                missing << QStringLiteral("%1: no name to look for").arg(info.nId);
            } else if (!m_strText.contains(name)) {
                missing << QStringLiteral("%1: \"%2\"").arg(info.nId).arg(name);
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable("Not in the guide:\n" + missing.join('\n')));
    }

    // Each key of the table in a row of the keyboard reference that also names its command.
    void everyKeyIsInTheReference() {
        const std::vector<CKeyRow> rows = ReadKeyRows(m_strGuide);
        QVERIFY2(!rows.empty(), "The guide has no keyboard reference");
        QStringList missing;
        for (const CCommandInfo& info : GetCommandTable()) {
            const QString name = CommandName(info);
            for (const QKeySequence& key : info.keys) {
                const QString keyText = key.toString(QKeySequence::PortableText);
                const bool found = std::any_of(rows.begin(), rows.end(), [&](const CKeyRow& row) {
                    return row.keys.contains(keyText) &&
                           row.strText.contains(name, Qt::CaseInsensitive);
                });
                if (!found)
                    missing << QStringLiteral("%1 for \"%2\"").arg(keyText, name);
            }
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable("Not in the keyboard reference:\n" + missing.join('\n')));
    }

    // Pictures are named relative to the guide, inside its folder, and are there.
    void everyPictureExists() {
        static const QRegularExpression imgPattern(
            QStringLiteral("<img\\b[^>]*\\bsrc=\"([^\"]*)\""));
        QStringList sources;
        for (const auto& match : imgPattern.globalMatch(m_strGuide))
            sources << match.captured(1);
        QVERIFY2(!sources.isEmpty(), "The guide shows no picture");
        QStringList missing;
        for (const QString& source : sources) {
            const bool bInside = !source.isEmpty() && !source.startsWith(QLatin1Char('/')) &&
                                 !source.contains(QStringLiteral("..")) &&
                                 !source.contains(QLatin1Char(':'));
            if (!bInside || !QFileInfo(HELP_DIR + QLatin1Char('/') + source).isFile())
                missing << source;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("Missing pictures:\n" + missing.join('\n')));
    }

private:
    QString m_strGuide;
    QString m_strText;
};

QTEST_MAIN(CGuideCoverageTest)
#include "GuideCoverageTest.moc"
