// flag_values.h: flags that take no value, for the tools' command lines.
#pragma once

#include <CLI/CLI.hpp>

#include <initializer_list>
#include <string>

namespace tools {

// CLI11 reads "--flag=value" as true or false, and "--flag=" as true; these
// flags take no value, so such an argument is refused as a usage error
// (CLI::ArgumentMismatch). Arguments after "--" are not looked at.
inline void Refuse_Flag_Values(int argc, char **argv, std::initializer_list<const char *> flags) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            return;
        }
        for (const char *flag : flags) {
            if (arg.rfind(std::string(flag) + "=", 0) == 0) {
                throw CLI::ArgumentMismatch(std::string(flag) + " takes no value");
            }
        }
    }
}

} // namespace tools
