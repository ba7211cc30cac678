#!/usr/bin/env python3
"""Writes a tree of agent session logs shaped like the ones Codex and Claude Code
leave behind after some weeks of work, for the token log benchmarks.

    token_log_gen.py FOLDER [--seed N] [--claude-logs N] [--codex-logs N] [--megabytes N]

FOLDER must not exist yet, or be an empty folder; anything else is refused, so
that the generator never writes among someone's files. The same seed gives the
same bytes. The tree it writes:

    FOLDER/claude/projects/<project>/<session>.jsonl    (CLAUDE_CONFIG_DIR=FOLDER/claude)
    FOLDER/codex/sessions/YYYY/MM/DD/rollout-*.jsonl    (CODEX_HOME=FOLDER/codex)

Claude Code transcripts: one line per content block of a response, each
repeating the message id, the request id and the usage; user turns; tool
results of up to 200 KB; a few pasted screenshots in base64 of up to 1.4 MB.
Codex rollouts: session meta with long instructions, reasoning with encrypted
content, shell calls with long outputs, and token counts carrying the
cumulative and the last usage (now and then with no usage at all).

On its last line the generator prints what it wrote as JSON: files, bytes,
and per agent the token totals a reader has to arrive at.
"""

import argparse
import base64
import json
import os
import random
import sys
import time
import uuid

MARKER = ".token-log-gen"
BASE_TIME = 1796083200  # 2026-12-01T00:00:00Z: every log lies in the following weeks


def refuse(message):
    print("token_log_gen.py: " + message, file=sys.stderr)
    sys.exit(2)


def prepare(folder):
    if os.path.lexists(folder):
        if os.path.islink(folder) or not os.path.isdir(folder):
            refuse(f"{folder} exists and is not a folder")
        if os.listdir(folder):
            refuse(f"{folder} is not empty; give a new or an empty folder")
    else:
        os.makedirs(folder)
    with open(os.path.join(folder, MARKER), "x") as marker:
        marker.write("written by token_log_gen.py\n")


def iso(seconds, millis=True):
    whole = int(seconds)
    text = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(whole))
    if millis:
        text += ".%03d" % int((seconds - whole) * 1000)
    return text + "Z"


class Text:
    """Tool output, code and prose cut from one seeded pool of plausible lines."""

    WORDS = ("value config parser reader widget window buffer offset result error token usage session "
             "folder path index layout render theme cache request response build test bench commit branch "
             "merge review signal slot timer thread worker queue socket stream frame image pixel colour").split()

    def __init__(self, rng, size=4 << 20):
        lines = []
        total = 0
        while total < size:
            kind = rng.random()
            if kind < 0.35:
                line = "src/%s/%s_%d.cpp:%d:    %s = %s(%s, %d);" % (
                    rng.choice(self.WORDS), rng.choice(self.WORDS), rng.randrange(90), rng.randrange(1, 900),
                    rng.choice(self.WORDS), rng.choice(self.WORDS), rng.choice(self.WORDS), rng.randrange(4096))
            elif kind < 0.55:
                line = "-rw-r--r-- 1 dev dev %7d Dec %2d %02d:%02d %s_%s.%s" % (
                    rng.randrange(100, 9999999), rng.randrange(1, 29), rng.randrange(24), rng.randrange(60),
                    rng.choice(self.WORDS), rng.choice(self.WORDS), rng.choice(("h", "cpp", "py", "json", "md")))
            elif kind < 0.7:
                line = "[%d/%d] Building CXX object src/%s/CMakeFiles/%s.dir/%s.cpp.o" % (
                    rng.randrange(1, 900), 900, rng.choice(self.WORDS), rng.choice(self.WORDS),
                    rng.choice(self.WORDS))
            elif kind < 0.8:
                line = '\t"%s": {"%s": %d, "%s": "%s"},' % (
                    rng.choice(self.WORDS), rng.choice(self.WORDS), rng.randrange(10000), rng.choice(self.WORDS),
                    rng.choice(self.WORDS))
            else:
                line = " ".join(rng.choice(self.WORDS) for _ in range(rng.randrange(4, 18))).capitalize() + "."
            lines.append(line)
            total += len(line) + 1
        self.pool = "\n".join(lines)
        self.rng = rng

    def take(self, length):
        length = max(1, min(length, len(self.pool)))
        start = self.rng.randrange(0, len(self.pool) - length + 1)
        return self.pool[start:start + length]

    def prose(self, low, high):
        return " ".join(self.rng.choice(self.WORDS) for _ in range(self.rng.randrange(low, high))).capitalize() + "."


def dumps(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def claude_log(path, rng, text, target, state):
    """One Claude Code transcript of about `target` bytes; returns its totals."""
    session = str(uuid.UUID(int=rng.getrandbits(128), version=4))
    cwd = "/home/dev/work/" + rng.choice(Text.WORDS)
    clock = BASE_TIME + rng.randrange(0, 18 * 86400)
    parent = None
    written = 0
    totals = dict(input=0, output=0, cached=0, write=0, messages=0)
    common = {"isSidechain": False, "userType": "external", "cwd": cwd, "sessionId": session,
              "version": "2.0.%d" % rng.randrange(10, 40), "gitBranch": "main"}

    def line(record_type, message, extra=None):
        nonlocal parent, clock, written
        clock += rng.random() * 20
        record = {"parentUuid": parent}
        record.update(common)
        record["message"] = message
        if extra:
            record.update(extra)
        record["type"] = record_type
        record["uuid"] = str(uuid.UUID(int=rng.getrandbits(128), version=4))
        record["timestamp"] = iso(clock)
        parent = record["uuid"]
        data = dumps(record) + "\n"
        out.write(data)
        written += len(data.encode("utf-8"))

    with open(path, "w", encoding="utf-8") as out:
        out.write(dumps({"type": "summary", "summary": text.prose(3, 9), "leafUuid": str(uuid.UUID(int=rng.getrandbits(128), version=4))}) + "\n")
        while written < target:
            line("user", {"role": "user", "content": text.prose(8, 60)})
            for _ in range(rng.randrange(1, 7)):
                message_id = "msg_01" + "".join(rng.choice("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789")
                                                for _ in range(22))
                request_id = "req_011C" + "".join(rng.choice("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789")
                                                  for _ in range(20))
                usage = {"input_tokens": rng.randrange(1, 60),
                         "cache_creation_input_tokens": rng.randrange(0, 6000),
                         "cache_read_input_tokens": rng.randrange(8000, 160000),
                         "output_tokens": rng.randrange(1, 2500)}
                usage["cache_creation"] = {"ephemeral_5m_input_tokens": usage["cache_creation_input_tokens"],
                                           "ephemeral_1h_input_tokens": 0}
                usage["service_tier"] = "standard"
                blocks = []
                if rng.random() < 0.5:
                    blocks.append({"type": "thinking", "thinking": text.take(rng.randrange(200, 3000)),
                                   "signature": base64.b64encode(rng.randbytes(rng.randrange(200, 900))).decode()})
                if rng.random() < 0.7:
                    blocks.append({"type": "text", "text": text.prose(5, 120)})
                tool = rng.random() < 0.75
                if tool:
                    tool_id = "toolu_01" + "".join(rng.choice("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789") for _ in range(22))
                    blocks.append({"type": "tool_use", "id": tool_id, "name": rng.choice(("Bash", "Read", "Edit", "Grep")),
                                   "input": {"command": "ls -la src/" + rng.choice(Text.WORDS)}})
                if not blocks:
                    blocks.append({"type": "text", "text": text.prose(2, 20)})
                for block in blocks:
                    message = {"model": "claude-sonnet-4-5-20250929", "id": message_id, "type": "message",
                               "role": "assistant", "content": [block], "stop_reason": None, "stop_sequence": None,
                               "usage": usage}
                    line("assistant", message, {"requestId": request_id})
                totals["input"] += usage["input_tokens"] + usage["cache_read_input_tokens"] \
                    + usage["cache_creation_input_tokens"]
                totals["output"] += usage["output_tokens"]
                totals["cached"] += usage["cache_read_input_tokens"]
                totals["write"] += usage["cache_creation_input_tokens"]
                totals["messages"] += 1
                if tool:
                    if state["screenshots"] > 0 and rng.random() < 0.004:
                        state["screenshots"] -= 1
                        picture = base64.b64encode(rng.randbytes(rng.randrange(600_000, 1_040_000))).decode()
                        content = [{"type": "tool_result", "tool_use_id": tool_id,
                                    "content": [{"type": "image", "source": {"type": "base64",
                                                 "media_type": "image/png", "data": picture}}]}]
                        line("user", {"role": "user", "content": content})
                    else:
                        size = int(min(200_000, rng.lognormvariate(7.5, 1.6)))
                        output = text.take(size)
                        content = [{"tool_use_id": tool_id, "type": "tool_result", "content": output,
                                    "is_error": False}]
                        line("user", {"role": "user", "content": content},
                             {"toolUseResult": {"stdout": output, "stderr": "", "interrupted": False,
                                                "isImage": False}})
            if rng.random() < 0.05:
                line("system", {"role": "system", "content": "Conversation compacted"},
                     {"subtype": "compact_boundary", "level": "info"})
    os.utime(path, (clock, clock))
    return totals, clock


def codex_log(root, rng, text, target):
    """One Codex rollout of about `target` bytes; returns its last totals."""
    session = str(uuid.UUID(int=rng.getrandbits(128), version=4))
    clock = BASE_TIME + rng.randrange(0, 18 * 86400)
    day = time.gmtime(clock)
    folder = os.path.join(root, "%04d" % day.tm_year, "%02d" % day.tm_mon, "%02d" % day.tm_mday)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "rollout-%s-%s.jsonl" % (time.strftime("%Y-%m-%dT%H-%M-%S", day), session))
    written = 0
    total = dict(input_tokens=0, cached_input_tokens=0, output_tokens=0, reasoning_output_tokens=0, total_tokens=0)

    def line(record_type, payload):
        nonlocal clock, written
        clock += rng.random() * 15
        data = dumps({"timestamp": iso(clock), "type": record_type, "payload": payload}) + "\n"
        out.write(data)
        written += len(data.encode("utf-8"))

    with open(path, "w", encoding="utf-8") as out:
        line("session_meta", {"id": session, "timestamp": iso(clock), "cwd": "/home/dev/work/" + rng.choice(Text.WORDS),
                              "originator": "codex_cli_rs", "cli_version": "0.46.0",
                              "instructions": text.take(rng.randrange(4000, 14000)),
                              "git": {"commit_hash": "%040x" % rng.getrandbits(160), "branch": "main"}})
        while written < target:
            prompt = text.prose(8, 80)
            line("response_item", {"type": "message", "role": "user",
                                   "content": [{"type": "input_text", "text": prompt}]})
            line("event_msg", {"type": "user_message", "message": prompt, "kind": "plain"})
            line("turn_context", {"cwd": "/home/dev/work", "approval_policy": "on-request",
                                  "sandbox_policy": {"mode": "workspace-write"}, "model": "gpt-5-codex",
                                  "summary": "auto"})
            for _ in range(rng.randrange(1, 6)):
                line("response_item", {"type": "reasoning", "summary": [{"type": "summary_text",
                                                                          "text": text.prose(5, 40)}],
                                       "content": None,
                                       "encrypted_content": "gAAAAA" + base64.b64encode(
                                           rng.randbytes(rng.randrange(1000, 6000))).decode()})
                call = "call_" + "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                         for _ in range(24))
                line("response_item", {"type": "function_call", "name": "shell",
                                       "arguments": dumps({"command": ["bash", "-lc", "ls src/" + rng.choice(Text.WORDS)],
                                                           "workdir": "/home/dev/work"}),
                                       "call_id": call})
                size = int(min(300_000, rng.lognormvariate(8.0, 1.5)))
                line("response_item", {"type": "function_call_output", "call_id": call,
                                       "output": dumps({"output": text.take(size),
                                                        "metadata": {"exit_code": 0,
                                                                     "duration_seconds": round(rng.random() * 4, 1)}})})
                last = {"input_tokens": rng.randrange(3000, 90000), "output_tokens": rng.randrange(20, 4000)}
                last["cached_input_tokens"] = rng.randrange(0, last["input_tokens"])
                last["reasoning_output_tokens"] = rng.randrange(0, last["output_tokens"] + 1)
                last["total_tokens"] = last["input_tokens"] + last["output_tokens"]
                for key in total:
                    total[key] += last[key]
                limits = {"primary": {"used_percent": round(rng.random() * 100, 1), "window_minutes": 300,
                                      "resets_in_seconds": rng.randrange(18000)},
                          "secondary": {"used_percent": round(rng.random() * 100, 1), "window_minutes": 10080,
                                        "resets_in_seconds": rng.randrange(604800)}}
                if rng.random() < 0.1:
                    line("event_msg", {"type": "token_count", "info": None, "rate_limits": limits})
                line("event_msg", {"type": "token_count",
                                   "info": {"total_token_usage": dict(total), "last_token_usage": last,
                                            "model_context_window": 272000},
                                   "rate_limits": limits})
            line("event_msg", {"type": "agent_message", "message": text.prose(10, 90)})
            line("response_item", {"type": "message", "role": "assistant",
                                   "content": [{"type": "output_text", "text": text.prose(10, 90)}]})
    os.utime(path, (clock, clock))
    return total


def sizes(rng, count, total):
    weights = [rng.lognormvariate(0, 0.9) for _ in range(count)]
    scale = total / sum(weights)
    return [max(20_000, int(w * scale)) for w in weights]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--seed", type=int, default=1812)
    parser.add_argument("--claude-logs", type=int, default=97)
    parser.add_argument("--codex-logs", type=int, default=40)
    parser.add_argument("--megabytes", type=float, default=321)
    arguments = parser.parse_args()
    folder = os.path.abspath(arguments.folder)
    prepare(folder)
    rng = random.Random(arguments.seed)
    text = Text(rng)
    state = {"screenshots": 12}
    whole = arguments.megabytes * 1_000_000
    claude_share = 0.74 if arguments.codex_logs else 1.0
    claude_root = os.path.join(folder, "claude", "projects")
    codex_root = os.path.join(folder, "codex", "sessions")
    claude = dict(input=0, output=0, cached=0, write=0, messages=0)
    codex = dict(input_tokens=0, cached_input_tokens=0, output_tokens=0, reasoning_output_tokens=0, total_tokens=0)
    projects = ["-home-dev-work-" + word for word in rng.sample(Text.WORDS, 7)]
    for target in sizes(rng, arguments.claude_logs, whole * claude_share) if arguments.claude_logs else []:
        project = os.path.join(claude_root, rng.choice(projects))
        os.makedirs(project, exist_ok=True)
        name = str(uuid.UUID(int=rng.getrandbits(128), version=4)) + ".jsonl"
        totals, _ = claude_log(os.path.join(project, name), rng, text, target, state)
        for key in claude:
            claude[key] += totals[key]
    for target in sizes(rng, arguments.codex_logs, whole * (1 - claude_share)) if arguments.codex_logs else []:
        totals = codex_log(codex_root, rng, text, target)
        for key in codex:
            codex[key] += totals[key]
    files = 0
    size = 0
    for base, _, names in os.walk(folder):
        for name in names:
            if name.endswith(".jsonl"):
                files += 1
                size += os.path.getsize(os.path.join(base, name))
    print(dumps({"files": files, "bytes": size,
                 "claude": {"input": claude["input"], "output": claude["output"], "cachedInput": claude["cached"],
                            "cacheWrite": claude["write"], "total": claude["input"] + claude["output"],
                            "messages": claude["messages"]},
                 "codex": {"input": codex["input_tokens"], "output": codex["output_tokens"],
                           "cachedInput": codex["cached_input_tokens"],
                           "reasoningOutput": codex["reasoning_output_tokens"], "total": codex["total_tokens"]}}))


if __name__ == "__main__":
    main()
