#pragma once
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The command line every tool reads: operands, and options each followed by
// a set number of values ("--sheet FILE", "--sheet=FILE"). "--help" prints
// the usage and ends the tool well; an option it does not know, a missing or
// empty value, or too few or too many operands end it with status 2, a line
// saying what is wrong and the usage. After "--" every word is an operand.

struct ToolOption {
    const char* name;  // "--sheet"
    int values;        // words that follow it
};

struct ToolArguments {
    // -1: go on; otherwise the tool ends with this status.
    int status = -1;
    std::vector<std::string> operands;
    // The values of each option given; a later one wins.
    std::map<std::string, std::vector<std::string>> options;

    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::string Value(const std::string& name, size_t at = 0) const {
        const auto found = options.find(name);
        return found != options.end() && at < found->second.size() ? found->second[at]
                                                                   : std::string();
    }
};

namespace toolargs {

// What was typed, as it may reach a terminal: only printable ASCII as is,
// and nothing after an '=' (the value may be a secret typed in the wrong
// place).
inline std::string Shown(const std::string& word) {
    std::string shown;
    for (const char c : word.substr(0, word.find('='))) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u > ' ' && u < 0x7f && c != '\\') {
            shown += c;
        } else {
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02x", u);
            shown += escaped;
        }
    }
    return shown;
}

}  // namespace toolargs

// `synopsis` follows the tool's name on the usage line, `about` explains it
// below. `maxOperands` < 0: any number.
inline ToolArguments ReadToolArguments(int argc, const char* const* argv, const char* tool,
                                       const char* synopsis, const char* about,
                                       std::initializer_list<ToolOption> known, int minOperands,
                                       int maxOperands) {
    ToolArguments args;
    const std::string usageText =
        std::string("usage: ") + tool + (*synopsis ? " " : "") + synopsis + "\n" + about + "\n";
    const auto refuse = [&](const std::string& what) {
        fprintf(stderr, "%s: %s\n%s", tool, what.c_str(), usageText.c_str());
        args.status = 2;
        return args;
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.empty()) {
            return refuse("an argument is empty");
        }
        if (optionsEnded || word[0] != '-') {
            args.operands.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::vector<std::string> values;
        const size_t equals = word.compare(0, 2, "--") == 0 ? word.find('=') : std::string::npos;
        if (equals != std::string::npos) {
            values.push_back(word.substr(equals + 1));
            word.resize(equals);
        }
        if ((word == "--help" || word == "-h") && values.empty()) {
            fputs(usageText.c_str(), stdout);
            args.status = 0;
            return args;
        }
        if (word == "--help") {
            return refuse("--help takes no value");
        }
        const ToolOption* option = nullptr;
        for (const ToolOption& candidate : known) {
            if (word == candidate.name) {
                option = &candidate;
            }
        }
        if (option == nullptr) {
            return refuse("unknown option " + toolargs::Shown(word));
        }
        if (option->values == 0 && !values.empty()) {
            return refuse(word + " takes no value");
        }
        while (static_cast<int>(values.size()) < option->values && i + 1 < argc) {
            values.push_back(argv[++i]);
        }
        if (static_cast<int>(values.size()) < option->values) {
            return refuse(
                word + " needs " +
                (option->values == 1 ? "a value" : std::to_string(option->values) + " values"));
        }
        for (const std::string& value : values) {
            if (value.empty()) {
                return refuse(word + " needs a value, not an empty one");
            }
        }
        args.options[word] = values;
    }
    const int count = static_cast<int>(args.operands.size());
    if (count < minOperands) {
        return refuse("too few arguments");
    }
    if (maxOperands >= 0 && count > maxOperands) {
        return refuse("unexpected argument " + toolargs::Shown(args.operands[maxOperands]));
    }
    return args;
}
