#pragma once

namespace payroll {

// One operation of a piece-work order as its field rules see it.
struct PieceOperation
{
    double operTarif = 0;       // tariff of an hour
    double normTime = 0;        // standard time of a unit
    double price = 0;           // rate of a unit
    double howManyAccepted = 0; // accepted quantity
    double coeff = 0;
    double normHour = 0; // standard hours
    double summa = 0;
    double premPercent = 0;
    double summaPrem = 0;

    bool operator==(const PieceOperation &) const = default;
};

// The fields whose change recomputes others.
enum class PieceField { OperTarif, NormTime, Price, HowManyAccepted, Coeff, Summa, PremPercent };

// The operation after the user changed one field: each field a rule assigns
// fires its own rule in turn, so a new tariff flows through rate, sum and
// premium. Money is rounded to kopecks (halves to even); the standard hours
// are not rounded. A tariff of 0 leaves the rate as it was; a coefficient
// of 0 becomes 1.
[[nodiscard]] PieceOperation ApplyPieceRule(PieceOperation op, PieceField changed);

// What a new operation starts with: a coefficient of 0 becomes 1, a premium
// of 0 the order's, and in an individual order a kind code of 0 becomes 2.
struct PieceOperationStart
{
    double coeff = 0;
    double premPercent = 0;
    int codePay = 0;
};
[[nodiscard]] PieceOperationStart NewPieceOperation(PieceOperationStart given, double orderPremium, bool individual);

} // namespace payroll
