// The parts of latency-probe (see LatencyProbe.cpp for what each command does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void Die(const std::string& text);
double NowMs();

// latency-probe make OUT.tvm
int MakeAnimation(const char* path);
// latency-probe drag ...
int Drag(int argc, char** argv);
// latency-probe scan ...
int Scan(int argc, char** argv);
