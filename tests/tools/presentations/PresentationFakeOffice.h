#pragma once

// A stand-in for the office suite's program, written into a folder of the
// test's own and handed to the export service as its program path (never
// found through the search path). Before its behaviour runs, $out holds the
// output folder it was told (after --outdir) and $copy the file it was asked
// to convert (the last argument).

#include "widgets/utility/FakeProgram.h"

#include <QString>

namespace pierlane::test {

inline QString writeFakeOffice(const QString& folder, const QString& behaviour)
{
    return testsupport::writeFakeProgram(folder, QStringLiteral("soffice"),
                                         QStringLiteral("out=''; prev=''; copy=''\n"
                                                        "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; "
                                                        "prev=\"$a\"; copy=\"$a\"; done\n")
                                             + behaviour);
}

} // namespace pierlane::test
