/*
 * Provides a reference whose answers the test dictates: it sets chosen beforehand, the card asks
 * by name, and asked tells afterwards how many choices were requested.
 */
#pragma once

#include "views/sql_list_reference.h"

#include <QString>

#include <utility>

namespace documentstest {

// A reference the cards ask by name: answers a choice as told, a key's text
// as "<name> <key>".
class ScriptedReference : public views::TSQLListReference
{
public:
    explicit ScriptedReference(QString name)
        : m_name(std::move(name))
    {}
    QString ReferenceName() const override { return m_name; }
    QString ReferenceKind() const override { return {}; }
    void SetReferenceKind(const QString &) override {}
    void SetAskedWithoutContext(bool) override {}
    void GetValue(int cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        Val = m_name + QLatin1Char(' ') + QString::number(cdVal);
        Accept = true;
    }
    // A chosen of 0 or less acts as a cancelled choice: it is counted, but cdVal and Val stay as
    // the caller passed them.
    void InputValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        ++asked;
        Accept = chosen > 0;
        if (Accept) {
            cdVal = chosen;
            Val = QStringLiteral("Выбранный товар");
        }
    }
    void ZeroValue(int &cdVal, QString &Val, bool &Accept, controls::TobContext *) override
    {
        cdVal = 0;
        Val = QStringLiteral("Нет");
        Accept = true;
    }
    views::ViewPtr<views::TView> CreateView() override { return nullptr; }

    // Stays in force for every later request until the test changes it.
    int chosen = 0;
    int asked = 0;

private:
    QString m_name;
};

} // namespace documentstest
