/*
 * Answers two questions about the database: what state a fixed list of triggers is in, and whether
 * others are connected. readTriggers sorts the listed names into missing, present and inactive
 * after a single read of the system table. otherAttachments counts the other connections, and
 * attachmentsRefusal turns that count into the message that forbids the deletion, or into an empty
 * string. attachmentId gives the number by which a second connection can be left out of the count.
 * The code here only reads and switches no trigger.
 */
#include "desk/delete_client_checks.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QSet>

namespace shell {

DeleteClientChecks::DeleteClientChecks(data::Connection &connection)
    : m_connection(connection)
{}

// Built on the first call and returned by reference from then on. Letter case does not matter for
// the lookup, because readTriggers raises both sides to upper case: "Documref_Update_A" finds
// DOCUMREF_UPDATE_A. The lists in TriggerStates keep the order and spelling used here, and a name
// entered twice would be reported twice.
const QStringList &DeleteClientChecks::triggers()
{
    static const QStringList names = {"DOCUMREF_DELETE",
                                      "DOCUMREF_DELETE_ADVLIST",
                                      "DOCUMREF_DELETE_DISBL_TEST",
                                      "DOCUMREF_DELETE_ZAK",
                                      "DOCUMREF_BD_OSOUT",
                                      "DOCUMREF_DELETE_BOOKLINK",
                                      "MOVELIST_DELETE",
                                      "MOVELIST_DELETE_DISBL_TEST",
                                      "MOVELIST_DELETE_LINE",
                                      "MOVELIST_DELETE_ZAK0",
                                      "MOVELIST_DELETE_CR",
                                      "MOVELIST_BD_OSOUT",
                                      "MOVELIST_DELETE_BOOKLINK",
                                      "MOVELIST_DELETE_A",
                                      "MOVELIST_DEL_A_OUTFROMBILL",
                                      "MOVELIST_DELETE_OSPROCEED",
                                      "MOVELIST_DEL_ECON_LINKED_A",
                                      "CLIENTDETAILREF_UPDATE",
                                      "CLIENTGROUPLIST_DELETE",
                                      "ECONOMYPOST_DELETE",
                                      "ECONOMYPOST_CHD_DISABLE_DEL",
                                      "ECONOMYPOST_DEL_LINKEDCDMOVE_A",
                                      "ECONOMYPOST_AD_LINKEDCDDOCUM",
                                      "EMPLOYEEMOVE_DELETE_A",
                                      "EMPLOYEEREF_DELETE",
                                      "EQUIPREF_UPDATE",
                                      "EQUIPREF_GROUPCARD_AU",
                                      "MOVEORDERREF_UPDATE",
                                      "MOVEORDERREF_UPDATE_A_AUTO",
                                      "MOVEORDERREF_UPDATE_A_PRICECAT",
                                      "NUREGSTRREF_UPDATE",
                                      "OVERTYPELIST_DELETE",
                                      "DOCUMREF_UPDATE_SETNULL",
                                      "DOCUMREF_UPDATE",
                                      "DOCUMREF_UPDATEBILL",
                                      "DOCUMREF_UPDATE_DISBL_TEST",
                                      "DOCUMREF_UPDATE_ADVLIST",
                                      "DOCUMREF_UPDATE_CONTRACT_SUM",
                                      "DOCUMREF_UPDATE_ZAK",
                                      "Documref_Update_A",
                                      "Documref_Update_A_Auto",
                                      "Documref_Update_A_Pricecat",
                                      "Documref_Update_A_Roof",
                                      "Documref_Update_Osproceeda",
                                      "Documref_Update_Booklink",
                                      "Documref_Update_Advlist_A",
                                      "Documref_Update_Union_A",
                                      "MOVELIST_UPDATE_SETNULL",
                                      "MOVELIST_UPDATE_DISBL_TEST",
                                      "MOVELIST_UPD_GTD",
                                      "MOVELIST_UPDATE_PRICEAVG_OUT",
                                      "MOVELIST_UPDATE",
                                      "MOVELIST_UPDATE_ZAK",
                                      "MOVELIST_UPDATE_CR",
                                      "MOVELIST_UPDATE_OSOUT",
                                      "MOVELIST_UPDATE_BOOKLINK",
                                      "MOVELIST_UPDATE_PRICEAVERAGE",
                                      "MOVELIST_UPDATE_TEST",
                                      "MOVELIST_UPDATE_A",
                                      "MOVELIST_UPDATE_OSOUT_A",
                                      "MOVELIST_UPDATE_ECONOMY_A",
                                      "MOVELIST_UPD_A_GTD",
                                      "MOVELIST_UPD_A_OUTFROMBILL",
                                      "MOVELIST_UPDATE_BOOKLINK_A",
                                      "ECONOMYDOCUM_DELETE",
                                      "ECONOMYDOCUM_DELETE_A",
                                      "CREATELIST_DELETE",
                                      "DOCUMBOOKLINK_DELETE",
                                      "DOCUMBOOKLINK_DELETE_A",
                                      "DOCUMMOVELINK_BD_ECONOMYPOST",
                                      "DOCUMMOVELINK_DELETE_OSOUT_A",
                                      "MOVEBOOKLINK_DELETE",
                                      "MOVEBOOKLINK_DELETE_A",
                                      "DOCUMLINK_DELETE_A",
                                      "RENDERLIST_DELETE",
                                      "ECONOMYDOCUM_UPDATE",
                                      "ECONOMYDOCUM_UPDATE_A"};
    return names;
}

// Each listed name lands in either missing or present, and inactive holds only names that are in
// present as well. So a trigger that exists but is switched off appears in two lists, and one the
// database lacks in missing alone. Triggers of the database that are not listed are ignored.
DeleteClientChecks::TriggerStates DeleteClientChecks::readTriggers() const
{
    data::Query q(m_connection);
    // trim is needed because Firebird can pad system names with spaces, and a padded name would
    // not match a listed one. A null in rdb$trigger_inactive counts as active, and a null system
    // flag as an ordinary trigger.
    q.setSQL(QStringLiteral("select trim(rdb$trigger_name), coalesce(rdb$trigger_inactive, 0) from rdb$triggers "
                            "where coalesce(rdb$system_flag, 0) = 0"));
    QSet<QString> existing;
    QSet<QString> off;
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString name = q.Fields(0)->AsString().toUpper();
        existing.insert(name);
        if (q.Fields(1)->AsInteger() != 0)
            off.insert(name);
    }
    TriggerStates states;
    // Unquoted names are kept upper-cased by the database.
    for (const QString &name : triggers()) {
        const QString stored = name.toUpper();
        if (!existing.contains(stored)) {
            states.missing << name;
            continue;
        }
        states.present << name;
        if (off.contains(stored))
            states.inactive << name;
    }
    return states;
}

// rdb$database has exactly one row, so the value is read without testing Eof. The number is that
// of the connection passed in, which is what otherAttachments needs as its sibling when it runs on
// a different connection.
qint64 DeleteClientChecks::attachmentId(data::Connection &connection)
{
    data::Query q(connection);
    q.setSQL(QStringLiteral("select current_connection from rdb$database"));
    q.Open();
    return q.Fields(0)->AsLargeInt();
}

// An empty optional means that the count could not be made and must not be read as 0. Otherwise
// the result is the number of user connections besides this one and the sibling. With attachments
// 10 (this one), 11 and 15, sibling 11 gives 1 and no sibling gives 2.
std::optional<int> DeleteClientChecks::otherAttachments(std::optional<qint64> sibling) const
{
    // Only the administrator, the database's owner and a login in the
    // RDB$ADMIN role see every attachment; anyone else sees their own only.
    data::Query rights(m_connection);
    rights.setSQL(QStringLiteral("select case when current_user = 'SYSDBA' or current_role = 'RDB$ADMIN' "
                                 "or current_user = (select trim(mon$owner) from mon$database) "
                                 "then 1 else 0 end from rdb$database"));
    rights.Open();
    // A count made without these rights could come out as 0 while other users are connected, so no
    // number is returned.
    if (rights.Fields(0)->AsInteger() != 1)
        return std::nullopt;
    data::Query q(m_connection);
    // System attachments are left out, as the server's own background workers would otherwise
    // count as users. Firebird fixes the monitoring tables at their first read in a transaction,
    // so a repeated count notices newcomers only in a new transaction.
    q.setSQL(QStringLiteral("select count(*) from mon$attachments where mon$attachment_id <> current_connection "
                            "and mon$attachment_id <> :SIBLING and coalesce(mon$system_flag, 0) = 0"));
    // Attachment numbers are positive, so -1 excludes nobody. A null here would make the
    // comparison unknown for each row, and the count would be 0 as if nobody else were connected.
    q.ParamByName(QStringLiteral("SIBLING")).setAsLargeInt(sibling.value_or(-1));
    q.Open();
    return q.Fields(0)->AsInteger();
}

// An empty string means there is no objection; other text is the reason to show. Not knowing
// refuses just as a positive count does: an empty optional gives the message about rights, 3 gives
// the message with "(3)" in it, and 0 gives the empty string.
QString DeleteClientChecks::attachmentsRefusal(const std::optional<int> &others)
{
    if (!others)
        return QStringLiteral("Нет прав проверить подключения других пользователей. Удаление невозможно.");
    if (*others > 0)
        return QStringLiteral("К базе данных подключены другие пользователи (%1). Удаление невозможно.").arg(*others);
    return QString();
}

} // namespace shell
