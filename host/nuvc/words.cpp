#include "nuvc/words.h"

#include <string_view>

namespace nuvc {
namespace {

struct switch_word {
    std::string_view word;
    bool words::*flag;
};

constexpr switch_word switches[] = {
    {"-version", &words::version}, {"-not_ansi", &words::not_ansi}, {"-nepc", &words::nepc},
    {"-wsl", &words::wsl},         {"-g", &words::debug},           {"-H", &words::headers},
};

bool take_switch(words& w, std::string_view word) {
    for (const auto& s : switches)
        if (word == s.word) {
            w.*s.flag = true;
            return true;
        }
    return false;
}

}  // namespace

words read_words(role r, std::span<const char* const> args) {
    words w;
    std::vector<std::string_view> files;
    for (std::string_view word : args) {
        if (word.empty()) {
            w.errors.emplace_back("empty word on the command line");
        } else if (word[0] != '-') {
            files.push_back(word);
        } else if (take_switch(w, word)) {
        } else if (word.size() > 2 && (word[1] == 'f' || word[1] == 'e' || word[1] == 'I')) {
            auto& list = word[1] == 'f' ? w.startups : word[1] == 'e' ? w.endups : w.include_dirs;
            list.emplace_back(word.substr(2));
        } else if (word.starts_with("-r") && word.size() > 2) {
            w.error_file = word.substr(2);
        } else if (word.starts_with("-s") && word.size() > 2 && r == role::produce) {
            w.spec_file = word.substr(2);
        } else if (word == "-f" || word == "-e" || word == "-I" || word == "-r" || word == "-s") {
            w.errors.push_back("option " + std::string(word) + " names no file");
        } else {
            w.errors.push_back("unknown option " + std::string(word));
        }
    }
    if (files.size() < 2) {
        w.errors.emplace_back(r == role::produce ? "usage: nuvc input capsule -rerrors [options]"
                                                 : "usage: nuvcpp input output -rerrors [options]");
        return w;
    }
    w.input = files[0];
    w.output = files[1];
    std::size_t more = 2;
    if (files.size() > 2 && !w.nepc) w.portability = files[more++];
    for (; more < files.size(); ++more) w.errors.push_back("unexpected word " + std::string(files[more]));
    return w;
}

}  // namespace nuvc
