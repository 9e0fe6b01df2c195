/*
 * Makes the payroll loads and the cost-price output callable by name through views::TEntryPoints.
 * Each table entry pairs a name with a small adapter that unpacks the argument list and calls the
 * matching function. Registering and unregistering walk the same table, so an entry added there is
 * covered by both.
 */
#include "payroll/load_registration.h"

#include "payroll/load_nu_list_form.h"
#include "payroll/load_pay_roll_form.h"
#include "payroll/prime_cost_txt_form.h"
#include "views/entry_points.h"

namespace payroll {

namespace {

using LrCall = views::TEntryPoints::Call;

// A missing argument gives an invalid QVariant, which converts to firm 0 and raises no error.
int lrFirm(const QVariantList &args)
{
    return args.value(0).toInt();
}

// A missing argument becomes an empty string, which the loads taking a file name treat as a
// request to ask for the file.
QString lrText(const QVariantList &args, int index)
{
    return args.value(index).toString();
}

// The menu passes the session's firm first, then the file name or the firm's name.
const std::vector<std::pair<const char *, LrCall>> &lrEntries()
{
    // Built on the first call and kept from then on, so the returned reference stays valid for
    // later callers.
    static const std::vector<std::pair<const char *, LrCall>> entries = {
        {"LoadNUListFromFile",
         [](const QVariantList &a) {
             LoadNUListFromFile(lrFirm(a));
             return QVariant();
         }},
        {"LoadAlloChildFromFile",
         [](const QVariantList &a) {
             LoadAlloChildFromFile(lrFirm(a));
             return QVariant();
         }},
        {"LoadLendFromFile",
         [](const QVariantList &a) {
             LoadLendFromFile(lrFirm(a));
             return QVariant();
         }},
        {"LoadAlimFromFile",
         [](const QVariantList &a) {
             LoadAlimFromFile(lrFirm(a));
             return QVariant();
         }},
        {"LoadESNFromFile",
         [](const QVariantList &a) {
             LoadESNFromFile(lrFirm(a), lrText(a, 1));
             return QVariant();
         }},
        {"LoadPayRollNalogFromFile",
         [](const QVariantList &a) {
             LoadPayRollNalogFromFile(lrFirm(a), lrText(a, 1));
             return QVariant();
         }},
        {"LoadPayRollFromFile",
         [](const QVariantList &a) {
             LoadPayRollFromFile(lrFirm(a), lrText(a, 1));
             return QVariant();
         }},
        {"LoadPayRollPrem40FromFile",
         [](const QVariantList &a) {
             // This load always asks for its file, so an argument after the firm is ignored.
             LoadPayRollPrem40FromFile(lrFirm(a));
             return QVariant();
         }},
        {"PrimeCostToFile",
         [](const QVariantList &a) {
             PrimeCostToFile(lrFirm(a), lrText(a, 1));
             return QVariant();
         }},
    };
    return entries;
}

} // namespace

void RegisterPayrollLoads()
{
    for (const auto &[name, call] : lrEntries())
        views::TEntryPoints::instance().RegisterCall(QLatin1String(name), call);
}

void UnregisterPayrollLoads()
{
    // Removal goes by name alone, so the names must stay the same between the two calls.
    for (const auto &entry : lrEntries())
        views::TEntryPoints::instance().Unregister(QLatin1String(entry.first));
}

} // namespace payroll
