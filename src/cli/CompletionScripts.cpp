// SPDX-License-Identifier: MIT
// Writes pellex-list's shell completion for bash, zsh or fish from its option
// table, so the completions never drift from the options. Run at build time:
//   pellex-completions bash|zsh|fish > FILE
#include "cli/ListOptions.h"

#include <cstdio>
#include <cstring>
#include <string>

using pellex::OptionSpec;

namespace {

// The value name FILE, matched exactly, is the table's mark for a file option. The three
// generators test it before the choices, so an option with both completes files.
bool takesFile(const OptionSpec& o) {
    return o.valueName == "FILE";
}

// The separator goes in only once out holds text, so an empty list gives an empty string and
// leading empty words leave no separator behind.
std::string joined(const std::vector<std::string>& words, const char* sep = " ") {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : sep) + w;
    return out;
}

// Inside single quotes, for bash and fish.
std::string singleQuoted(const std::string& text) {
    // A quote cannot be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// One pass over the table gathers three pieces for the template below: every option name, a case
// branch for each option with fixed choices, and one pattern list shared by the file options.
std::string bash() {
    std::string names, fileOptions;
    std::string choices;
    for (const OptionSpec& o : pellex::listOptionTable()) {
        names += " --" + o.longName;
        if (o.shortName)
            names += std::string(" -") + o.shortName;
        // A case pattern that matches either spelling: a long name output with the short name o
        // gives --output|-o.
        std::string patterns = "--" + o.longName;
        if (o.shortName)
            patterns += std::string("|-") + o.shortName;
        // An option whose value is neither a file nor a fixed choice gets no branch, so the script
        // falls through to completing directories after it.
        if (takesFile(o))
            fileOptions += (fileOptions.empty() ? "" : "|") + patterns;
        else if (!o.choices.empty())
            choices += "        " + patterns + ")\n            COMPREPLY=($(compgen -W " +
                       singleQuoted(joined(o.choices)) + " -- \"$cur\"))\n            return ;;\n";
    }
    // The file branch and the name list are written unconditionally, so the table must hold at
    // least one FILE option. The substr(1) drops the blank that starts names.
    return "# bash completion for pellex-list, made from its option table\n"
           "_pellex_list()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    # \"--format=js\" comes as three words: --format, = and js.\n"
           "    if [[ $cur == = ]]; then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "        cur=\n"
           "    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
           "    fi\n"
           "    case $prev in\n" +
           choices + "        " + fileOptions +
           ")\n"
           "            compopt -o filenames 2>/dev/null\n"
           "            mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "            return ;;\n"
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           names.substr(1) +
           "' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    # One name a line, kept whole: a name may hold spaces.\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
           "}\n"
           "complete -F _pellex_list pellex-list\n";
}

// A description for zsh's _arguments: brackets, colons and backslashes escaped.
std::string zshText(const std::string& text) {
    // The result lands inside a single-quoted _arguments spec, so two layers apply: a backslash
    // for _arguments, as in a:b to a\:b, and the close-and-reopen form for a quote.
    std::string out;
    for (char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\')
            out += '\\';
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out;
}

std::string describe(const OptionSpec& o) {
    if (!o.help.empty())
        return o.help;
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. Without help text, no-color reads "turn off color" and color reads "turn on color".
    const bool off = o.longName.rfind("no-", 0) == 0;
    return std::string(off ? "turn off " : "turn on ") + (off ? o.longName.substr(3) : o.longName);
}

std::string zsh() {
    std::string out = "#compdef pellex-list\n"
                      "# zsh completion for pellex-list, made from its option table\n"
                      "_arguments -s -S \\\n";
    for (const OptionSpec& o : pellex::listOptionTable()) {
        // The part of the spec after the description, a message and an action: _files, a list in
        // parentheses, or a single blank where a value is needed but nothing can be offered. It
        // stays empty for a plain switch.
        std::string value;
        if (takesFile(o))
            value = ":" + o.valueName + ":_files";
        else if (!o.choices.empty())
            value = ":" + o.valueName + ":(" + joined(o.choices) + ")";
        else if (!o.valueName.empty())
            value = ":" + o.valueName + ": ";
        const std::string text = "[" + zshText(describe(o)) + "]";
        // The trailing = lets zsh take the value after an equals sign or as the next word; the +
        // on the short form allows it joined to the letter or as the next word.
        const std::string longForm = "--" + o.longName + (o.valueName.empty() ? "" : "=");
        if (o.shortName) {
            const std::string shortForm =
                std::string("-") + o.shortName + (o.valueName.empty() ? "" : "+");
            // The list in parentheses stops either spelling being offered once one is used. The
            // braces stand outside the quotes so that zsh expands them into two specs, one for
            // each spelling.
            out += "  '(-" + std::string(1, o.shortName) + " --" + o.longName + ")'{" + shortForm +
                   "," + longForm + "}'" + text + value + "' \\\n";
        } else {
            out += "  '" + longForm + text + value + "' \\\n";
        }
    }
    // The last argument carries no trailing backslash, which ends the command that each line above
    // continues.
    out += "  '*:directory:_files -/'\n";
    return out;
}

std::string fish() {
    std::string out = "# fish completion for pellex-list, made from its option table\n"
                      "complete -c pellex-list -f -a '(__fish_complete_directories)'\n";
    for (const OptionSpec& o : pellex::listOptionTable()) {
        // The opening -f turned file names off for the whole command, so a file option needs -F to
        // bring them back. For other values -x demands one and keeps files out.
        out += "complete -c pellex-list";
        if (o.shortName)
            out += std::string(" -s ") + o.shortName;
        out += " -l " + o.longName;
        if (takesFile(o))
            out += " -r -F";
        else if (!o.choices.empty())
            out += " -x -a " + singleQuoted(joined(o.choices));
        else if (!o.valueName.empty())
            out += " -x";
        out += " -d " + singleQuoted(describe(o)) + "\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // A wrong number of arguments becomes an empty name, which matches no shell and so ends in the
    // usage message.
    const char* shell = argc == 2 ? argv[1] : "";
    std::string script;
    if (std::strcmp(shell, "bash") == 0)
        script = bash();
    else if (std::strcmp(shell, "zsh") == 0)
        script = zsh();
    else if (std::strcmp(shell, "fish") == 0)
        script = fish();
    if (script.empty()) {
        std::fprintf(stderr, "usage: pellex-completions bash|zsh|fish\n");
        return 2;
    }
    // Output is buffered, so a full disk may show only at the flush; both results count, and a
    // failure gives 1.
    return std::fputs(script.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
