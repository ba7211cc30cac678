#pragma once

// What the token log tree benchmark and its reading program tell each other:
// the reading program's flag, and the token totals of one agent as the
// summary reports them.

#include <QJsonObject>
#include <QLatin1String>
#include <QtGlobal>

namespace tokenTree {

// bench_token_logs_read --read-token-tree READING TREE; an earlier build of
// bench_token_logs takes the same arguments.
inline const char* const childFlag = "--read-token-tree";

// An absent optional figure is -1.
struct Totals {
    qint64 input = 0, output = 0, total = 0, cachedInput = -1, cacheWrite = -1, reasoningOutput = -1;

    QJsonObject toJson() const
    {
        return {{"input", input},           {"output", output},         {"total", total},
                {"cachedInput", cachedInput}, {"cacheWrite", cacheWrite}, {"reasoningOutput", reasoningOutput}};
    }
    static Totals fromJson(const QJsonObject& object)
    {
        const auto figure = [&](const char* key) { return object.contains(QLatin1String(key)) ? qint64(object[QLatin1String(key)].toDouble()) : -1; };
        return {figure("input"), figure("output"), figure("total"), figure("cachedInput"), figure("cacheWrite"),
                figure("reasoningOutput")};
    }
    friend bool operator==(const Totals&, const Totals&) = default;
};

} // namespace tokenTree
