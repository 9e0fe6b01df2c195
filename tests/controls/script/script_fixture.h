#pragma once
#include "controls/script/ident_func.h"
#include "controls/script/script_host.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace scripttest {

// Records what the engine writes, shows and asks; answers Readln from a list.
class RecordingHost : public script::ScriptHost
{
public:
    void write(const QString &text) override { output += text; }
    void showError(const QString &text) override { errors << text; }
    void showInfo(const QString &text) override { infos << text; }
    QString readLine() override { return lines.isEmpty() ? QString() : lines.takeFirst(); }
    QString scriptsFolder() const override { return folder; }

    QString output;
    QStringList errors;
    QStringList infos;
    QStringList lines;
    QString folder;
};

// The outcome of compiling one source.
struct Compiled
{
    std::unique_ptr<script::TIdentFunc> scope;
    bool ok = false;
    int error = 0;
    QString errorText;
    int line = 0;
    int position = 0;
};

// Installs a recording host and a fresh global scope of built-ins for every test.
class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sources are written in UTF-8 and handed to the engine in Windows-1251.
    static std::string bytes(const std::string &utf8);
    Compiled compile(const std::string &utf8Source, script::TIdentFunc *owner = nullptr);
    // Compiles (the test fails on a compile error) and runs the main block.
    std::unique_ptr<script::TIdentFunc> run(const std::string &utf8Source, std::int64_t stepBudget = 0);
    // The value of a variable of a scope.
    script::Value &var(script::TIdentFunc &scope, const std::string &utf8Name);
    // The text one program writes: "begin write(<expression>) end."
    QString writeOf(const std::string &utf8Expression);

    RecordingHost host;

private:
    script::ScriptHost *m_previous = nullptr;
};

} // namespace scripttest
