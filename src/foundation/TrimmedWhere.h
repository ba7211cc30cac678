#pragma once

// What a text is once the characters a reader ignores at its ends are taken
// off: Qt's own trimming knows only its idea of white space, while a format
// often ignores fewer characters (blanks but not line breaks) or more.

namespace pierlane {

// `text` without the characters `ignored` accepts at its start and end;
// `text` is any Qt string or view with size(), operator[] and sliced().
template <typename Text, typename Ignored>
Text trimmedWhere(Text text, Ignored ignored)
{
    decltype(text.size()) begin = 0;
    auto end = text.size();
    while (begin < end && ignored(text[begin]))
        ++begin;
    while (end > begin && ignored(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace pierlane
