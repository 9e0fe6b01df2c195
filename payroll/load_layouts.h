#pragma once

#include "payroll/text_table_reader.h"

#include <optional>
#include <vector>

namespace payroll {

// The parts of the list load the eleven questions switch on, in their order.
struct NUListParts
{
    bool basePay = false;
    bool advance = false;
    bool unionFee = false;
    bool skill = false;
    bool harmful = false;
    bool premiumTime = false;
    bool premiumPiece = false;
    bool payForm = false;
    bool costAccount = false;
    bool taxDeductions = false;
    bool bankCard = false;

    [[nodiscard]] bool any() const;
};

// The tables of the accrual and deduction loads: the list load reads columns
// 1-19 of every row, checking as numbers those the answered parts convert.
[[nodiscard]] TextTableLayout NUListLayout(const NUListParts &parts);
[[nodiscard]] TextTableLayout AlloChildLayout();
[[nodiscard]] TextTableLayout LendLayout();
[[nodiscard]] TextTableLayout AlimLayout();

// A cost code split into account and analytic: the last four characters
// are the analytic; an account part without "/" is its first two characters,
// followed by "/" and the rest when the rest is a whole number above 0
// ("20011234": 20/01 and 1234; "20001234": 20; "20/51234": 20/5). None
// when the rest is some other text, with that text in badPart.
struct CostCode
{
    QString account;
    QString analytic;
};
[[nodiscard]] std::optional<CostCode> SplitCostCode(const QString &code, QString *badPart = nullptr);

// The base-pay kind of column 14, 15 or 16 of the list load by the worker
// category (column 12) and the pay system (column 13); 0 where the table
// gives none.
[[nodiscard]] int NUListBasePayKind(int column, int category, const QString &paySystem);

// The alimony kind of a direction code ("01" 317 ... "07" 329), 0 for an
// unknown code.
[[nodiscard]] int AlimDirectionKind(const QString &code);

// The four accumulation loads.
enum class AccumulationLoad { ESN, Nalog, PayRoll, Prem40 };

struct AccumulationAmount
{
    int column = 0;
    int cdKindOfPay = 0;
};

// Which column holds the personnel number, the name, the two-digit year and
// the month (-1: the load asks for the month), the amounts in execution
// order, and whether an amount of 0 is passed over.
struct AccumulationLayout
{
    TextTableLayout table;
    int numberColumn = 0;
    int nameColumn = 1;
    int yearColumn = -1;
    int monthColumn = -1;
    std::vector<AccumulationAmount> amounts;
    bool skipZero = false;
};

[[nodiscard]] AccumulationLayout accumulationLayout(AccumulationLoad load);

// Every layout of the payroll loads (the list load with all its parts), for
// the fuzz target.
[[nodiscard]] std::vector<TextTableLayout> AllLoadLayouts();

} // namespace payroll
