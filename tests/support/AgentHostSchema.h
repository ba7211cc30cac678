#pragma once

// The local agent host's tables as far as the application reads them, for
// the databases tests make with the sqlite3 shell.

namespace pierlane::testsupport {

inline constexpr const char* agentHostSchema =
    "CREATE TABLE projection_projects(project_id TEXT PRIMARY KEY, title TEXT);\n"
    "CREATE TABLE projection_threads(thread_id TEXT PRIMARY KEY, project_id TEXT, latest_turn_id TEXT,\n"
    "  pending_approval_count INTEGER NOT NULL DEFAULT 0, pending_user_input_count INTEGER NOT NULL DEFAULT 0,\n"
    "  deleted_at TEXT, archived_at TEXT, updated_at TEXT);\n"
    "CREATE TABLE projection_thread_sessions(thread_id TEXT PRIMARY KEY, provider_name TEXT,\n"
    "  provider_session_id TEXT, status TEXT, updated_at TEXT);\n"
    "CREATE TABLE projection_turns(thread_id TEXT, turn_id TEXT, state TEXT, started_at TEXT, completed_at TEXT);\n"
    "CREATE TABLE provider_session_runtime(thread_id TEXT PRIMARY KEY, last_seen_at TEXT);\n";

} // namespace pierlane::testsupport
