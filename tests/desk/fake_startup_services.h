/*
 * Stands in for shell::StartupServices: a test fills the public maps with settings, clients and
 * rights, runs the code under test, and reads back what was asked or stored. Options can be read
 * only between openSettings with the key ZOBRAN and closeSettings, or the test fails. Written
 * options go to a list of their own and do not change later reads.
 */
#pragma once

#include "desk/startup.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>

namespace apptest {

// Settings, clients and rights of a small imagined database.
class FakeServices : public shell::StartupServices
{
public:
    std::map<QString, QString> options; // "firm/section/key"
    std::map<int, shell::ClientInfo> clients;
    std::map<int, bool> allowed;
    // The answer once `choices` is used up; no value means the list was closed without a choice.
    std::optional<shell::FirmChoice> choice;
    // Answers of the firm list before `choice`, one per showing.
    std::deque<std::optional<shell::FirmChoice>> choices;
    int chooseCalls = 0;
    // What the last showing of the list was given.
    int shownOn = -1;
    QString reason;
    QStringList stored;
    QString computer;
    bool open = false;

    void openSettings(const QString &key) override { open = key == QLatin1String("ZOBRAN"); }
    void closeSettings() override { open = false; }
    QString getOptString(int firm, const QString &section, const QString &key, const QString &def) override
    {
        EXPECT_TRUE(open);
        // Firm 1030, section General and key cdClient look up "1030/General/cdClient"; a missing
        // entry gives the caller's default.
        const auto it = options.find(QStringLiteral("%1/%2/%3").arg(firm).arg(section, key));
        return it == options.end() ? def : it->second;
    }
    void loadFormats(int) override {}
    void setOptString(int firm, int, const QString &, const QString &section, const QString &key,
                      const QString &value) override
    {
        stored << QStringLiteral("%1/%2/%3=%4").arg(firm).arg(section, key, value);
    }
    std::optional<shell::ClientInfo> getClientInfo(int client) override
    {
        const auto it = clients.find(client);
        return it == clients.end() ? std::nullopt : std::optional(it->second);
    }
    QString readClientGroupName(int) override { return QStringLiteral("Нет"); }
    // A firm the test never entered is refused, because operator[] adds it with false.
    bool firmAllowed(int firm) override { return allowed[firm]; }
    shell::MainAccount getMainAccount(int firm) override
    {
        return {QVariant(firm + 1), QStringLiteral("счёт %1").arg(firm), QStringLiteral("банк %1").arg(firm)};
    }
    std::optional<shell::FirmChoice> chooseFirm(int currentFirm, const QString &why) override
    {
        ++chooseCalls;
        shownOn = currentFirm;
        reason = why;
        if (!choices.empty()) {
            const std::optional<shell::FirmChoice> next = choices.front();
            choices.pop_front();
            return next;
        }
        return choice;
    }
    void registerComputerName(const QString &name) override { computer = name; }
};

} // namespace apptest
