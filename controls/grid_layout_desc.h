#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace controls {

// A font as layouts store it: face, colour (the original's signed colour
// value), size in points and the four style switches.
struct FontDesc
{
    QString name = QStringLiteral("MS Sans Serif");
    int color = 0;
    int size = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontDesc &) const = default;
};

enum class ColumnAlignment { Left = 0, Right = 1, Center = 2 };
enum class ColumnKind { Simple = 0, Reference = 1, Boolean = 2, PickList = 3 };

// One column of a data grid as the grid and its layout know it.
struct TKivColumnDesc
{
    QString FieldName;
    ColumnAlignment Alignment = ColumnAlignment::Left;
    int Width = 64;
    bool ReadOnly = false;
    QString KeyFieldName;
    bool Visible = true;
    bool Printable = true;
    int DropDownRows = 7;
    QStringList PickList;
    QString Reference;
    QString ReferenceKind;
    ColumnKind Kind = ColumnKind::Simple;
    // the parameter context's name, "Owner.Name" for one of another window
    QString Context;
    QString TitleCaption;
    QString DisplayFormat;
    bool RefDirectInput = false;
    bool RefValNoUse = false;
    // The column's field itself holds the reference's code as text (set by
    // the windows that need it; layouts do not store it).
    bool RefValIsCdVal = false;
    bool operator==(const TKivColumnDesc &) const = default;
};

// A row-colouring rule of a data grid.
struct TKivDrawConditionDesc
{
    QString Condition;
    int BackGround = 0xFFFFFF;
    bool DefaultBackGround = true;
    bool DefaultFont = true;
    QString Comment;
    FontDesc Font;
    bool operator==(const TKivDrawConditionDesc &) const = default;
};

// What a grid's layout holds besides its query.
struct GridLayoutDesc
{
    std::vector<TKivColumnDesc> Columns;
    std::vector<TKivDrawConditionDesc> DrawConditions;
    bool ParentFont = true;
    FontDesc Font;
    FontDesc TitleFont;
    bool IncSearch = true;
    bool ShowZeroes = true;
    bool RowSelect = false;
    bool AlwaysShowSelection = false;
    bool RowLines = true;
    bool ColLines = true;
    bool operator==(const GridLayoutDesc &) const = default;
};

} // namespace controls
