#pragma once

#include <QDate>

#include <vector>

namespace documents {

// One document linked to a credit contract, as the debt counts it: its date,
// the money it brought in and the money it paid back (one of them is 0).
struct CreditDebtRow
{
    QDate Date;
    double Received = 0;
    double Returned = 0;
};

// What is owed on a date: the principal still out and the simple interest
// accrued day by day on it; Rest is their sum ("К погашению").
struct CreditDebt
{
    double Principal = 0;
    double Interest = 0;
    double Rest = 0;
};

// Whole calendar days from From to To, never below 0; 0 when either date is
// missing.
[[nodiscard]] int CreditDays(const QDate &From, const QDate &To);

// The debt of a credit contract for the date Until, from its linked rows in
// date order, the yearly percentage Percent and the date interest starts
// from (Start). Rows after Until are left out; on a row's date its returned
// money goes before its received money. Each interest term is
// Percent × principal × 0.01 × (1/365) × days, evaluated left to right in
// extended precision; the principal and the interest are kept as doubles
// between terms. Interest is never added to the principal, and more
// returned than received makes the principal (and its terms) negative.
[[nodiscard]] CreditDebt CalcCreditDebt(const std::vector<CreditDebtRow> &Rows, double Percent, const QDate &Start,
                                        const QDate &Until);

} // namespace documents
