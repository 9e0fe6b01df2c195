/*
 * Turns the descriptions that the database keeps with a procedure's parameters into a select and a
 * list of input fields, and stores the select with the entered values in an XML document.
 * procedureParams reads the system table; BuildFunctionSQL takes axis marks and names from its
 * rows, FunctionInputs takes captions and kinds. StoreFunctionParams joins the built select with a
 * value map, and the two edit functions clear that map before a dialog fills it. Parameter rows
 * are not cached, so each build or listing queries the main database again.
 */
#include "reports/analytic/analytic_params.h"

#include "controls/xml_node.h"
#include "core/code_page.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/quoting.h"
#include "platform/rtl/errors.h"
#include "reports/analytic/analytic_param_set.h"
#include "reports/analytic/param_insert.h"
#include "shell/services/store_vars.h"

namespace reports::analytic {

namespace {

struct ProcParam
{
    QString name;
    QString description;
};

// Type 0 inputs, 1 outputs, in their order.
std::vector<ProcParam> procedureParams(const QString &procedureName, int type)
{
    // The name is trimmed here and upper-cased by the query, so its case and outer blanks do not
    // matter. A procedure that is unknown, or has no parameters of this type, gives an empty
    // vector and no error.
    data::Query q(MainBase());
    q.setSQL(QStringLiteral("Select RDB$PARAMETER_NAME as PARAMETER_NAME, RDB$DESCRIPTION as DESCRIPTION "
                            "From RDB$PROCEDURE_PARAMETERS "
                            "Where RDB$PROCEDURE_NAME = Upper(:Function_Name) and "
                            "RDB$PARAMETER_TYPE = :ParamType "
                            "Order BY RDB$PARAMETER_NUMBER"));
    q.ParamByName(QStringLiteral("Function_Name")).setAsString(procedureName.trimmed());
    q.ParamByName(QStringLiteral("ParamType")).setAsInteger(type);
    q.Open();
    std::vector<ProcParam> result;
    // Names in the system tables come padded with blanks, hence the trim before they are joined
    // into SQL or used as node names.
    for (; !q.Eof(); q.Next())
        result.push_back({q.FieldByName(QStringLiteral("PARAMETER_NAME"))->AsString().trimmed().toUpper(),
                          q.FieldByName(QStringLiteral("DESCRIPTION"))->AsString()});
    q.Close();
    return result;
}

} // namespace

data::Connection &MainBase()
{
    data::Connection *connection = data::Connection::find(shell::kMainDatabase);
    if (!connection)
        throw rtl::Error(QStringLiteral("Нет соединения с базой данных"));
    return *connection;
}

QString InQuotes(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// For "{*XAXIS*}Date" start is 0 and end is 7, so inner is the 5 characters "XAXIS"; with remove 9
// characters go and Text becomes "Date". Without a closing "*}" Text stays as it was, even when
// remove is set.
QString ExtractBraced(QString &Text, bool remove)
{
    const qsizetype start = Text.indexOf(QLatin1String("{*"));
    if (start < 0)
        return {};
    const qsizetype end = Text.indexOf(QLatin1String("*}"), start + 2);
    if (end < 0)
        return {};
    const QString inner = Text.mid(start + 2, end - start - 2);
    if (remove)
        Text.remove(start, end + 2 - start);
    return inner;
}

const QStringList &IncrementNames()
{
    static const QStringList names = {QStringLiteral("Минута"), QStringLiteral("Час"),   QStringLiteral("День"),
                                      QStringLiteral("Неделя"), QStringLiteral("Месяц"), QStringLiteral("Квартал"),
                                      QStringLiteral("Год")};
    return names;
}

// "1=Yes;2=No" gives the single item key "1", text "Yes": after it from is 6 and no further ";" is
// found. Only the first "=" splits, so the text may contain more of them. A piece without "="
// serves as both key and text, and only the key is trimmed.
std::vector<PickItem> ParsePickList(const QString &pairs)
{
    std::vector<PickItem> items;
    qsizetype from = 0;
    while (from < pairs.size()) {
        const qsizetype end = pairs.indexOf(QLatin1Char(';'), from);
        if (end < 0)
            break; // a pair without its ";" is not taken
        const QString pair = pairs.mid(from, end - from);
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq >= 0)
            items.push_back({pair.left(eq).trimmed(), pair.mid(eq + 1)});
        else
            items.push_back({pair.trimmed(), pair});
        from = end + 1;
    }
    return items;
}

// The two kinds that carry an argument are matched by prefix, the others by the whole word. An
// empty or unknown kind falls through to Text, so a parameter without a mark still gets an editor.
ParamKind KindOf(const QString &kind)
{
    const QString upper = kind.trimmed().toUpper();
    if (upper.startsWith(QLatin1String("REFERENCE_")))
        return ParamKind::Reference;
    if (upper == QLatin1String("DATEEDIT"))
        return ParamKind::Date;
    if (upper == QLatin1String("INCREMENTCODE"))
        return ParamKind::Increment;
    if (upper.startsWith(QLatin1String("PICKLIST_")))
        return ParamKind::PickList;
    return ParamKind::Text;
}

// Cuts at the first underscore only and keeps the case: "PICKLIST_a_b=c;" gives "a_b=c;".
QString KindArgument(const QString &kind)
{
    const QString trimmed = kind.trimmed();
    const qsizetype underscore = trimmed.indexOf(QLatin1Char('_'));
    return underscore < 0 ? QString() : trimmed.mid(underscore + 1);
}

FunctionSQL BuildFunctionSQL(const QString &procedureName)
{
    // The name is joined into the statement as text, because a procedure name cannot be a bound
    // parameter; the identifier check must therefore come before the concatenation below.
    const QString name = data::checkedIdentifier(procedureName.trimmed());
    FunctionSQL result;
    QStringList outputs;
    // The position of an output in the parameter order is also its column in the select, so index
    // must advance for each output, marked or not. If several outputs carry the same mark, the
    // first one wins.
    int index = 0;
    for (const ProcParam &p : procedureParams(name, 1)) {
        QString description = p.description;
        const QString kind = ExtractBraced(description, false).toUpper();
        if (result.xIndex < 0 && kind.contains(QLatin1String("XAXIS")))
            result.xIndex = index;
        if (result.labelIndex < 0 && kind.contains(QLatin1String("XLABEL")))
            result.labelIndex = index;
        if (result.yIndex < 0 && kind.contains(QLatin1String("YAXIS")))
            result.yIndex = index;
        outputs << p.name;
        ++index;
    }
    QStringList inputs;
    for (const ProcParam &p : procedureParams(name, 0))
        inputs << QLatin1Char(':') + p.name;
    // Outputs D and S with inputs A and B on procedure P give "select D, S from P (:A, :B)";
    // without inputs the parentheses are left out.
    result.sql = QStringLiteral("select ") + outputs.join(QStringLiteral(", ")) + QStringLiteral(" from ") + name;
    if (!inputs.isEmpty())
        result.sql += QStringLiteral(" (") + inputs.join(QStringLiteral(", ")) + QLatin1Char(')');
    return result;
}

std::vector<InputParam> FunctionInputs(const QString &procedureName)
{
    std::vector<InputParam> result;
    for (const ProcParam &p : procedureParams(procedureName, 0)) {
        InputParam input;
        input.name = p.name;
        // A first line "{*DATEEDIT*}From" gives the kind "DATEEDIT" and the caption "From". The
        // carriage returns are removed because the split is at the line feed alone. An empty
        // description leaves kind and caption empty.
        const QStringList lines = p.description.split(QLatin1Char('\n'));
        QString first = lines.value(0);
        first.remove(QLatin1Char('\r'));
        input.kind = ExtractBraced(first, true);
        input.caption = first.trimmed();
        if (lines.size() > 1) {
            // Everything after the first line is kept, with its inner line feeds, not just the
            // second line.
            input.splitLine = lines.mid(1).join(QLatin1Char('\n'));
            input.splitLine.remove(QLatin1Char('\r'));
            input.splitLine = input.splitLine.trimmed();
        }
        result.push_back(input);
    }
    return result;
}

bool ProcedureExists(const QString &procedureName)
{
    data::Query q(MainBase());
    q.setSQL(QStringLiteral("select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = Upper(:N)"));
    q.ParamByName(QStringLiteral("N")).setAsString(procedureName.trimmed());
    q.Open();
    const bool found = !q.IsEmpty();
    q.Close();
    return found;
}

std::unique_ptr<controls::XmlNode> NewParamsDocument()
{
    auto document = std::make_unique<controls::XmlNode>(QStringLiteral("ANALYTIC"));
    document->setAttribute(QStringLiteral("Encoding"), QStringLiteral("Win1251"));
    return document;
}

std::unique_ptr<controls::XmlNode> LoadParamsDocument(const QString &text)
{
    if (text.trimmed().isEmpty())
        return NewParamsDocument();
    // The stored text is Unicode here; the node reads Windows-1251 bytes.
    QByteArray bytes;
    // Characters from 0x80 up become numeric references, so "Я" (U+042F) is written as "&#1071;".
    // The bytes are then pure ASCII, which reads the same in Windows-1251, and a character outside
    // that code page is not lost on the way in.
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x80)
            bytes.append(static_cast<char>(u));
        else
            bytes.append(QStringLiteral("&#%1;").arg(u).toLatin1());
    }
    std::unique_ptr<controls::XmlNode> document = controls::XmlNode::fromXml(bytes);
    if (!document)
        return NewParamsDocument();
    return document;
}

QString ParamsText(const controls::XmlNode &document)
{
    // The node writes Windows-1251 bytes; the text column takes Unicode.
    const QByteArray bytes = document.toXml();
    return QString::fromStdString(
        core::win1251ToUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

// A missing node and a node with empty text give the same result, so a caller cannot tell them
// apart here.
QString NodeText(const controls::XmlNode &document, const QString &name)
{
    const controls::XmlNode *node = document.find(name);
    return node ? node->text() : QString();
}

void SetNodeText(controls::XmlNode &document, const QString &name, const QString &text)
{
    document.findOrAdd(name)->setText(text);
}

QString ModeNodeName(int mode)
{
    return QStringLiteral("MODE") + QString::number(mode);
}

void StoreFunctionParams(controls::XmlNode &XML, const QString &procedureName, const shell::TVariantMap &Values)
{
    // The select is built and its axis positions are checked before the first write, so an
    // exception from either step leaves XML unchanged.
    const FunctionSQL built = BuildFunctionSQL(procedureName);
    if (built.xIndex < 0 || built.labelIndex < 0 || built.yIndex < 0)
        throw rtl::Error(QStringLiteral("Не определены значения для осей графика"));
    controls::XmlNode *params = XML.findOrAdd(QStringLiteral("PARAMS"));
    SetNodeText(XML, QStringLiteral("FUNCTION"), procedureName.trimmed());
    SetNodeText(XML, QStringLiteral("SQL"), built.sql);
    SetNodeText(XML, QStringLiteral("XAxis_Index"), QString::number(built.xIndex));
    SetNodeText(XML, QStringLiteral("YAxis_Index"), QString::number(built.yIndex));
    SetNodeText(XML, QStringLiteral("XAxisLabel_Index"), QString::number(built.labelIndex));
    for (int i = 0; i < Values.Count(); ++i) {
        const QString name = Values.NameAt(i).toUpper();
        // The names are upper-cased to match those that procedureParams returns. Children of
        // "PARAMS" whose names are not in Values stay as they are.
        params->remove(name);
        params->add(name)->setText(Values.ValueAt(i).toString());
    }
}

bool EditFunctionParams(const QString &procedureName, shell::TVariantMap &Values, controls::XmlNode &XML,
                        const QString &Caption, bool Run)
{
    // An empty name returns before the map is cleared, so Values keeps its content in that case.
    if (procedureName.trimmed().isEmpty())
        return false;
    Values.Clear();
    return TParamInsert::Edit(procedureName.trimmed(), Values, XML, Caption, Run);
}

bool EditStandardParams(shell::TVariantMap &Values, controls::XmlNode &XML)
{
    Values.Clear();
    return TAnalyticParamSet::Edit(Values, XML);
}

} // namespace reports::analytic
