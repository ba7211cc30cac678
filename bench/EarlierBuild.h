#pragma once

// --before=PATH on a benchmark's command line: an earlier build of the same
// benchmark, whose figures the run measures beside its own.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Takes every --before=PATH out of `argc` and `argv`, handing each PATH to
// `add`; `kept` holds the arguments that stay, which `argv` points into.
inline void takeEarlierBuilds(int& argc, char**& argv, std::vector<char*>& kept,
                              const std::function<void(const std::string& path)>& add)
{
    kept.clear();
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--before=", 9) == 0)
            add(argv[i] + 9);
        else
            kept.push_back(argv[i]);
    }
    argc = int(kept.size());
    kept.push_back(nullptr);
    argv = kept.data();
}
