#pragma once

#include "shell/containers/variant_map.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace controls {
class XmlNode;
}
namespace data {
class Connection;
}

// The parameters of analytic functions: what the database's descriptions of
// a procedure's parameters say, the select built for the procedure, and the
// XML in which a prepared analytic keeps each function's values.
namespace reports::analytic {

// The main database; throws rtl::Error when it is not connected.
[[nodiscard]] data::Connection &MainBase();
// A name as the messages show it: between double quotes.
[[nodiscard]] QString InQuotes(const QString &text);

// The text between the first "{*" and the following "*}"; empty when there
// is none. With remove the pair and its text leave Text.
QString ExtractBraced(QString &Text, bool remove);

// "Минута", "Час", "День", "Неделя", "Месяц", "Квартал", "Год".
[[nodiscard]] const QStringList &IncrementNames();

// One pair of a pick list: "key=text;" (a pair is taken only when a ";"
// follows it).
struct PickItem
{
    QString key;
    QString text;
};
[[nodiscard]] std::vector<PickItem> ParsePickList(const QString &pairs);

// An input parameter of an analytic procedure as its description gives it.
struct InputParam
{
    QString name;      // upper case
    QString caption;   // the first line without the braced kind
    QString kind;      // between "{*" and "*}" of the first line
    QString splitLine; // the second line, when there is one
};

// The editor a kind asks for.
enum class ParamKind { Text, Reference, Date, Increment, PickList };
[[nodiscard]] ParamKind KindOf(const QString &kind);
// The reference list of a "REFERENCE_" kind, the pairs of a "PICKLIST_" one.
[[nodiscard]] QString KindArgument(const QString &kind);

// The select of a procedure and the positions of its axis columns (-1 when
// no output is marked so).
struct FunctionSQL
{
    QString sql;
    int xIndex = -1;
    int labelIndex = -1;
    int yIndex = -1;
};

// throws data::Error for a name that is no plain identifier; reads the
// procedure's parameters (bound) from the main database.
[[nodiscard]] FunctionSQL BuildFunctionSQL(const QString &procedureName);
[[nodiscard]] std::vector<InputParam> FunctionInputs(const QString &procedureName);
// True when the main database has a procedure of that name.
[[nodiscard]] bool ProcedureExists(const QString &procedureName);

// The parameter document: a root "ANALYTIC" with the attribute Encoding
// "Win1251"; a text that is no such XML gives an empty document.
[[nodiscard]] std::unique_ptr<controls::XmlNode> NewParamsDocument();
[[nodiscard]] std::unique_ptr<controls::XmlNode> LoadParamsDocument(const QString &text);
[[nodiscard]] QString ParamsText(const controls::XmlNode &document);
// The text of a top-level node; empty when absent.
[[nodiscard]] QString NodeText(const controls::XmlNode &document, const QString &name);
void SetNodeText(controls::XmlNode &document, const QString &name, const QString &text);
// The descriptor's node of an X-axis mode 0..4 (XML names cannot start
// with a digit, so the stored name is "MODE" and the number).
[[nodiscard]] QString ModeNodeName(int mode);

// Writes "FUNCTION", "SQL", the three positions and every value of Values
// into "PARAMS" (a replaced child loses its attributes). throws
// rtl::Error "Не определены значения для осей графика" when a position is
// missing.
void StoreFunctionParams(controls::XmlNode &XML, const QString &procedureName, const shell::TVariantMap &Values);

// The generic dialog; True when confirmed or when nothing had to be asked
// (run mode without parameters to ask). False leaves the XML as it was.
bool EditFunctionParams(const QString &procedureName, shell::TVariantMap &Values, controls::XmlNode &XML,
                        const QString &Caption, bool Run);
// The standard dialog; True when confirmed.
bool EditStandardParams(shell::TVariantMap &Values, controls::XmlNode &XML);

} // namespace reports::analytic
