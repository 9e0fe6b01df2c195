/*
 * Recomputes the dependent figures of a piece-work operation after one field changes, and fills
 * the zero defaults of a new one. Both public functions take their record by value and return the
 * altered copy, so nothing is shared and the caller must store the result.
 */
#include "payroll/piece_order_rules.h"

#include "core/round_to_digits.h"

namespace payroll {

namespace {

double porMoney(double value)
{
    return core::RoundToDigits(value, 2);
}

// The recursion ends because a case fires only Price or Summa, and Summa fires nothing. With
// normTime 0.5, tariff 100, coeff 1, quantity 10 and premium 20, firing NormTime gives price 50,
// summa 500, summaPrem 100 and normHour 5.
void porFire(PieceOperation &op, PieceField field)
{
    switch (field) {
    case PieceField::OperTarif:
        if (op.operTarif != 0) {
            op.price = porMoney(op.normTime * op.operTarif);
            porFire(op, PieceField::Price);
        }
        break;
    case PieceField::NormTime:
        if (op.operTarif != 0) {
            op.price = porMoney(op.normTime * op.operTarif);
            porFire(op, PieceField::Price);
        }
        op.normHour = op.normTime * op.howManyAccepted;
        break;
    case PieceField::Price:
        op.summa = porMoney(op.coeff * op.price * op.howManyAccepted);
        porFire(op, PieceField::Summa);
        break;
    case PieceField::HowManyAccepted:
        op.normHour = op.normTime * op.howManyAccepted;
        op.summa = porMoney(op.coeff * op.price * op.howManyAccepted);
        porFire(op, PieceField::Summa);
        break;
    case PieceField::Coeff:
        if (op.coeff == 0)
            op.coeff = 1;
        op.summa = porMoney(op.coeff * op.price * op.howManyAccepted);
        porFire(op, PieceField::Summa);
        break;
    case PieceField::Summa:
    case PieceField::PremPercent:
        // The premium is taken from the already rounded summa.
        op.summaPrem = porMoney(op.premPercent * op.summa * 0.01);
        break;
    }
}

} // namespace

PieceOperation ApplyPieceRule(PieceOperation op, PieceField changed)
{
    porFire(op, changed);
    return op;
}

PieceOperationStart NewPieceOperation(PieceOperationStart given, double orderPremium, bool individual)
{
    if (given.coeff == 0)
        given.coeff = 1;
    if (given.premPercent == 0)
        given.premPercent = orderPremium;
    if (individual && given.codePay == 0)
        given.codePay = 2;
    return given;
}

} // namespace payroll
