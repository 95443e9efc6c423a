// Runs a driver script against a GameHost: one command per line, '#' starts a comment.
// The commands are documented in docs/driver.md. Later code adds commands with registerCommand.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace tvo::runtime {

class GameHost;

class ScriptRunner {
public:
    // `args` excludes the command name. Return false and set `error` to fail the script.
    using Command = std::function<bool(ScriptRunner&, const std::vector<std::string>& args, std::string& error)>;

    ScriptRunner(GameHost& host, std::ostream& out);

    void registerCommand(const std::string& name, Command command);
    bool hasCommand(const std::string& name) const;

    // Stop at the first failing line; lastError() then reads "line N: <what failed>".
    bool runString(const std::string& script);
    bool runStream(std::istream& in);
    bool runFile(const std::string& path);
    // One line (numbered `lineNo` in error messages).
    bool runLine(const std::string& line, int lineNo);

    const std::string& lastError() const { return m_error; }
    // The raw text after the command word on the line being run (for commands that take free text).
    const std::string& restOfLine() const { return m_restOfLine; }
    GameHost& host() { return m_host; }
    std::ostream& out() { return m_out; }

    // Splits a line into words (whitespace separated; "double quotes" group words).
    static std::vector<std::string> tokenize(const std::string& line);

    // Down at `from`, moves to `to` over `seconds` (at least one frame), up; steps the frames.
    void drag(int id, Vec2 from, Vec2 to, double seconds);
    void tap(int id, Vec2 at);

private:
    void registerBuiltins();

    GameHost& m_host;
    std::ostream& m_out;
    std::map<std::string, Command> m_commands;
    std::string m_error;
    std::string m_restOfLine;
};

}  // namespace tvo::runtime
