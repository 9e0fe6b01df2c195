#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace views {

// Where a list's parameter takes its value from before a choice or a text
// look-up: the caller's context (a code with null as 0, or the value as it
// is), a date of today, the working firm or period, or nothing (the value
// last set stays).
enum class TCatalogueSource { Code, Value, Today, TodayEnd, Firm, PeriodStop, Kept, Zero };

struct TCatalogueParam
{
    QString Name;
    QString From; // the context value's name
    TCatalogueSource Source = TCatalogueSource::Code;
    TCatalogueSource IfNull = TCatalogueSource::Kept; // Kept: no replacement for null
    TCatalogueSource Without = TCatalogueSource::Zero;
};

// One direct value the caller's context receives: a field of the chosen or
// found row, or a fixed value.
struct TCatalogueReceive
{
    QString Name;
    QString Field;
    bool Fixed = false;
    QVariant Value;
};

enum class TCatalogueTextKind { None, Generic, Select, Fixed, Hook };

// How a list finds the text of a key.
struct TCatalogueText
{
    TCatalogueTextKind Kind = TCatalogueTextKind::None;
    QString SQL;   // Generic: built from table, column, key and condition
    QString Field; // empty: the first field
    bool ZeroTest = false;
    bool AnyRow = false;
    QString Required; // the title of "Нет параметров для справочника"
    QString Hook;
    std::vector<TCatalogueParam> Params;
    std::vector<TCatalogueReceive> Receives;
    std::map<int, QString> Texts;
};

// What a choice sets and returns.
struct TCatalogueChoice
{
    bool Present = false;
    // The list offers no choice at all: the caller's values stay as passed
    // and no window opens.
    bool None = false;
    QString KeyField = QStringLiteral("cdVal");
    bool KeepCode = false;
    // The window opens on the row of the code it is asked about.
    bool Locate = false;
    QString TextField = QStringLiteral("Val");
    bool ClearOnCancel = false;
    QString Required;
    QString Hook;
    QString CaptionHook;
    std::vector<TCatalogueParam> Params;
    std::vector<TCatalogueReceive> Receives;
};

// The list's empty value.
struct TCatalogueEmpty
{
    bool Present = false;
    int Code = 0;
    QString Text = QStringLiteral("Нет");
    bool Accept = true;
    bool ByText = false;
    QString Hook;
    std::vector<TCatalogueReceive> Receives;
};

// What the catalogue keeps of one list besides its TKivSQLList description.
struct TCatalogueListDef
{
    QString Name;
    QString Reference;
    bool Registered = false;
    // The design caption, which a caption hook builds on.
    QString Caption;
    int Line = 0;
    TCatalogueText Text;
    TCatalogueChoice Choice;
    TCatalogueEmpty Empty;
    QString CalcFields;
};

// A parameter context the catalogue owns, named for other windows' layouts.
struct TCatalogueContextDef
{
    QString Name;
    QStringList Fields;
};

} // namespace views
