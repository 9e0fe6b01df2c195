#pragma once

#include "platform/report/component.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A report module: the ordered components of one report body. The order is
// significant and stable: report-menu codes are indexes into it (0-254).
//
// Body format (UTF-8 XML; lengths in millimetres, dialog geometry in pixels):
//
//   <module version="1">
//     <report name="Report1" tag="2" title="Список клиентов">
//       <variable name="Firm" type="text|integer|float|boolean|date|null">value</variable>
//       <dialog name="Dialog1" caption="Параметры" width="320" height="160">
//         <control class="date" name="FromDate" left="8" top="8" width="120" height="24"/>
//         <control class="button" name="OkBtn" caption="ОК" modalResult="ok" .../>
//         <control class="edit" name="Edit1">
//           <event name="OnChange">Label1.Caption := Edit1.Text</event>
//         </control>
//         (classes: label edit button checkbox combobox listbox radio memo date
//          and registered add-ins; attributes are properties; element text:
//          the items of a list, the text of a memo)
//       </dialog>
//       <page name="Page1" width="210" height="297" landscape="false"
//             marginLeft="10" marginTop="10" marginRight="10" marginBottom="10">
//         <band kind="masterData" name="MasterData1" height="6" source="Query1"
//               filter="" condition="" repeatOnNewPage="false" newPageAfter="false"
//               printOnFirstPage="true" left="0" width="0">
//           <text name="Memo1" left="0" top="0" width="60" height="6" align="right"
//                 format="#,##0.00" font="DejaVu Sans" size="9" bold="true" frame="all"
//                 stretch="false" tag="">[Query1.SUMMA]<script>...</script></text>
//           <line .../> <rect .../> <roundrect radius="2" .../>
//           <picture ...>base64 PNG or JPEG</picture> <checkbox value="[expr]" .../>
//           <parammemo ...>text<param>cdDocum=[Query1.CDDOCUM]</param></parammemo>
//           (and registered add-in object classes by name)
//         </band>
//       </page>
//     </report>
//     <query name="Query1" sql="select ...">
//       <param name="CDDOCUM" type="integer">[Master.CDDOCUM]</param>
//     </query>
//     <link name="ListDS" dataset="Query1"/>          (or Form.Component)
//     <userdataset name="RowDS" count="0"/>
//     <sqllist name="List1" ...any properties.../>
//     <strings name="StrHolder1"><line>Вид=КНОПКА</line></strings>
//     <cross name="Cross1" ...properties...><column ...properties.../></cross>
//     <images name="Images1"><image>base64</image></images>
//     <marker name="frDateTime1" class="TfrDateTime"/>
//   </module>
//
// Band kinds: reportTitle reportSummary pageHeader pageFooter masterHeader
// masterData masterFooter detailHeader detailData detailFooter groupHeader
// groupFooter cross. Every component kind takes name and tag attributes.
// Unknown elements and properties are errors, so a misspelt body fails to
// load instead of printing wrongly.
namespace report {

class BandSource;
class QueryExecutor;
class Report;

class Module
{
public:
    // Finds a data set of another window by qualified name ("Form.ListQ").
    using DataSetResolver = std::function<BandSource *(const QString &qualifiedName)>;

    Module();
    ~Module();
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    // Replaces every component with those of the body. Throws report::Error
    // (in Russian) for a malformed body or one in the old binary format; the
    // module is then empty. Never crashes on any input.
    void load(const QByteArray &body);
    void loadFile(const QString &path);
    [[nodiscard]] QByteArray save() const;
    void clear();

    [[nodiscard]] int count() const { return int(m_components.size()); }
    [[nodiscard]] Component *component(int index) const;
    [[nodiscard]] Component *find(const QString &name) const;
    [[nodiscard]] int indexOf(const Component *component) const;
    Component &append(std::unique_ptr<Component> component);
    [[nodiscard]] std::vector<Report *> reports() const;

    // For menu use: report pages and variables dropped (name, tag and title
    // kept), query SQL emptied.
    void stripForMenu();

    void setQueryExecutor(std::shared_ptr<QueryExecutor> executor) { m_executor = std::move(executor); }
    [[nodiscard]] QueryExecutor *queryExecutor() const { return m_executor.get(); }
    void setDataSetResolver(DataSetResolver resolver) { m_dataSetResolver = std::move(resolver); }
    // A component that is a data source (query, link, user data set), else
    // a qualified name through the data-set resolver; null when none.
    [[nodiscard]] BandSource *findSource(const QString &name, const Component *asking = nullptr) const;

    // True for a body in the original's binary format.
    [[nodiscard]] static bool isLegacyBinary(const QByteArray &body);

private:
    std::vector<std::unique_ptr<Component>> m_components;
    std::shared_ptr<QueryExecutor> m_executor;
    DataSetResolver m_dataSetResolver;
};

// The texts of the two refusals, for callers that show them.
[[nodiscard]] QString legacyBodyMessage();

} // namespace report
