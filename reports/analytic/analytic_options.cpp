/*
 * Keeps analytic templates and function descriptors in the database and edits them in a two-page
 * dialog. The free functions build or write one record; the dialog calls them and then reloads its
 * list. List items carry their row's key and text, so moving through a list fills the editors
 * without another query. The current row decides what a save or delete touches, and having no
 * current row on the templates page means that a new template is being written.
 */
#include "reports/analytic/analytic_options.h"

#include "controls/xml_node.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/rtl/errors.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/guarded.h"
#include "reports/analytic/analytic_params.h"
#include "shell/services/sql_utils.h"
#include "shell/services/store_vars.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace reports::analytic {

// Builds the XML in memory and returns it as text; nothing is stored here. For Sales the node of
// mode 0 gets Sales and the node of mode 3 gets Sales_by_main.
QString StandardDescriptor(const QString &functionName)
{
    // Blanks around the name would otherwise end up between it and the suffix.
    const QString n = functionName.trimmed();
    std::unique_ptr<controls::XmlNode> xml = NewParamsDocument();
    SetNodeText(*xml, QStringLiteral("FLADVANCEDINPUT"), QStringLiteral("1"));
    // The position is the X-axis mode and must follow the order of the entries in XAxisCB, whose
    // index picks the node later. Swapping two suffixes here would make the parameter form take
    // the procedure of another axis.
    const QString suffixes[] = {QString(), QStringLiteral("_by_firm"), QStringLiteral("_by_client"),
                                QStringLiteral("_by_main"), QStringLiteral("_by_manager")};
    for (int mode = 0; mode < 5; ++mode)
        SetNodeText(*xml, ModeNodeName(mode), n + suffixes[mode]);
    return ParamsText(*xml);
}

// Both branches bind the key as K and leave CODE and NAME to the shared lines below, so the two
// statements must keep the same parameter names.
int SaveTemplate(int cdElement, const QString &name, const QString &code)
{
    data::Query query(MainBase());
    if (cdElement > 0) {
        query.setSQL(QStringLiteral("update ANALYTIC_ELEMENTS set CODE = :CODE, Name = :NAME where cdElement = :K"));
        query.ParamByName(QStringLiteral("K")).setAsInteger(cdElement);
    } else {
        // The key is taken before the insert, so that it can be returned and the caller can find
        // the new row by it.
        cdElement = shell::NextKey(QStringLiteral("ANALYTIC_ELEMENTS"));
        query.setSQL(QStringLiteral("insert into ANALYTIC_ELEMENTS (cdElement, Code, Name) values (:K, :CODE, :NAME)"));
        query.ParamByName(QStringLiteral("K")).setAsInteger(cdElement);
    }
    query.ParamByName(QStringLiteral("CODE")).setAsMemo(code);
    // The same limit as TemplateNameE has, kept here too for callers that don't go through the
    // dialog.
    query.ParamByName(QStringLiteral("NAME")).setAsString(name.left(250));
    query.ExecSQL();
    return cdElement;
}

// Deletes by key without asking; the question to the user is put in deleteTemplate.
void DeleteTemplate(int cdElement)
{
    shell::ExecSQLStatement(QStringLiteral("delete from Analytic_Elements where cdElement = :K"),
                            {{QStringLiteral("K"), cdElement}});
}

// Stores the text as it comes. The check that it is XML is made in saveFunction, so another caller
// has to make its own.
void SaveFunctionDescriptor(int cdFunction, const QString &descriptorXML)
{
    data::Query query(MainBase());
    query.setSQL(QStringLiteral("update ANALYTIC_FUNCTIONS set DescriptionXML = :X where cdFunction = :K"));
    query.ParamByName(QStringLiteral("X")).setAsMemo(descriptorXML);
    query.ParamByName(QStringLiteral("K")).setAsInteger(cdFunction);
    query.ExecSQL();
}

// The widgets are built first, then the signals are connected, and the lists are loaded last.
TAnalyticOptionsDialog::TAnalyticOptionsDialog(int pageIndex, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TAnalyticOptionsDialog"));
    setWindowTitle(QStringLiteral("Настройки"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    OptionsPC = new QTabWidget(this);
    OptionsPC->setObjectName(QStringLiteral("OptionsPC"));
    layout->addWidget(OptionsPC);

    auto *functions = new QWidget(OptionsPC);
    auto *functionsLayout = new QVBoxLayout(functions);
    FunctionsG = new QTableWidget(functions);
    FunctionsG->setObjectName(QStringLiteral("FunctionsG"));
    FunctionsG->setColumnCount(2);
    FunctionsG->setHorizontalHeaderLabels({QStringLiteral("Имя функции"), QStringLiteral("Описание функции")});
    FunctionsG->horizontalHeader()->setStretchLastSection(true);
    FunctionsG->setSelectionBehavior(QAbstractItemView::SelectRows);
    FunctionsG->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is for choosing only; a descriptor is edited in FunctionXmlM below it.
    FunctionsG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    functionsLayout->addWidget(FunctionsG, 1);
    functionsLayout->addWidget(new QLabel(QStringLiteral("Параметры функции"), functions));
    FunctionXmlM = new QPlainTextEdit(functions);
    FunctionXmlM->setObjectName(QStringLiteral("FunctionXmlM"));
    functionsLayout->addWidget(FunctionXmlM, 1);
    auto *functionButtons = new QHBoxLayout;
    auto *fill = new QPushButton(QStringLiteral("Заполнить параметры функции"), functions);
    fill->setObjectName(QStringLiteral("FillParamsBtn"));
    auto *saveFunctionBtn = new QPushButton(QStringLiteral("Сохранить"), functions);
    saveFunctionBtn->setObjectName(QStringLiteral("SaveFunctionBtn"));
    functionButtons->addWidget(fill);
    functionButtons->addStretch();
    functionButtons->addWidget(saveFunctionBtn);
    functionsLayout->addLayout(functionButtons);
    OptionsPC->addTab(functions, QStringLiteral("Функции"));

    auto *templates = new QWidget(OptionsPC);
    auto *templatesLayout = new QHBoxLayout(templates);
    TemplatesLB = new QListWidget(templates);
    TemplatesLB->setObjectName(QStringLiteral("TemplatesLB"));
    TemplatesLB->setMaximumWidth(260);
    templatesLayout->addWidget(TemplatesLB);
    auto *editor = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Шаблон:"), templates));
    TemplateNameE = new QLineEdit(templates);
    TemplateNameE->setObjectName(QStringLiteral("TemplateNameE"));
    TemplateNameE->setMaxLength(250);
    nameRow->addWidget(TemplateNameE);
    editor->addLayout(nameRow);
    TemplateCodeM = new QPlainTextEdit(templates);
    TemplateCodeM->setObjectName(QStringLiteral("TemplateCodeM"));
    TemplateCodeM->setFont(QFont(QStringLiteral("Monospace")));
    editor->addWidget(TemplateCodeM, 1);
    auto *templateButtons = new QHBoxLayout;
    auto *newBtn = new QPushButton(QStringLiteral("Новый"), templates);
    newBtn->setObjectName(QStringLiteral("NewTemplateBtn"));
    auto *saveBtn = new QPushButton(QStringLiteral("Сохранить"), templates);
    saveBtn->setObjectName(QStringLiteral("SaveTemplateBtn"));
    auto *deleteBtn = new QPushButton(QStringLiteral("Удалить"), templates);
    deleteBtn->setObjectName(QStringLiteral("DeleteTemplateBtn"));
    templateButtons->addWidget(newBtn);
    templateButtons->addWidget(deleteBtn);
    templateButtons->addStretch();
    templateButtons->addWidget(saveBtn);
    editor->addLayout(templateButtons);
    templatesLayout->addLayout(editor, 1);
    OptionsPC->addTab(templates, QStringLiteral("Шаблоны аналитики"));

    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so the dialog ends as rejected even after successful
    // saves. Its result therefore says nothing about whether something was changed.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);

    // This has to be connected before the lists are loaded: loading selects a row, and the
    // resulting signal is what fills the editors on opening.
    connect(FunctionsG, &QTableWidget::currentCellChanged, this,
            [this] { ui::guarded([this] { functionChanged(); }, this); });
    connect(TemplatesLB, &QListWidget::currentRowChanged, this,
            [this] { ui::guarded([this] { templateChanged(); }, this); });
    connect(fill, &QPushButton::clicked, this, [this] { ui::guarded([this] { fillFunctionParams(); }, this); });
    // The save handlers throw rtl::Error on bad input, and an exception must not pass through a Qt
    // slot, hence the call through ui::guarded.
    connect(saveFunctionBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { saveFunction(); }, this); });
    connect(newBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { newTemplate(); }, this); });
    connect(saveBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { saveTemplate(); }, this); });
    connect(deleteBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { deleteTemplate(); }, this); });

    loadFunctions();
    loadTemplates(0);
    // An index other than 1 opens the functions page.
    OptionsPC->setCurrentIndex(pageIndex == 1 ? 1 : 0);
}

TAnalyticOptionsDialog::~TAnalyticOptionsDialog() = default;

// Gives the numbers the constructor takes, 0 for functions and 1 for templates, so a caller can
// reopen the dialog on the page it was left on.
int TAnalyticOptionsDialog::PageIndex() const
{
    return OptionsPC->currentIndex();
}

void TAnalyticOptionsDialog::loadFunctions()
{
    data::Query query(MainBase());
    // The description is the comment on the stored procedure of the same name. Firebird keeps
    // unquoted names in upper case, hence upper(). A subselect is used so that a function without
    // such a procedure is still listed, with a null description. The fields are read by position
    // below, so the column order matters.
    query.setSQL(QStringLiteral("select f.cdFunction, f.Function_Name, "
                                "(select p.RDB$DESCRIPTION from RDB$PROCEDURES p "
                                "where p.RDB$PROCEDURE_NAME = upper(f.Function_Name)), f.DescriptionXML "
                                "from ANALYTIC_FUNCTIONS f where f.cdFunction > 0 order by f.Function_Name"));
    query.Open();
    // Dropping the rows also takes away the current cell, so setCurrentCell at the end counts as a
    // change and refills the editor.
    FunctionsG->setRowCount(0);
    for (int row = 0; !query.Eof(); query.Next(), ++row) {
        FunctionsG->insertRow(row);
        auto *name = new QTableWidgetItem(query.Fields(1)->AsString().trimmed());
        // Key and descriptor are kept on the cell of column 0, which is where currentFunction and
        // functionChanged look for them.
        name->setData(Qt::UserRole, query.Fields(0)->AsInteger());
        name->setData(Qt::UserRole + 1, query.Fields(3)->AsString());
        FunctionsG->setItem(row, 0, name);
        FunctionsG->setItem(row, 1, new QTableWidgetItem(query.Fields(2)->AsString()));
    }
    query.Close();
    if (FunctionsG->rowCount() > 0)
        FunctionsG->setCurrentCell(0, 0);
}

// Returns 0 when there is no current row. The query lists keys above 0 only, so 0 can't be
// mistaken for a function.
int TAnalyticOptionsDialog::currentFunction() const
{
    const QTableWidgetItem *item = FunctionsG->item(FunctionsG->currentRow(), 0);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Shows the descriptor as it was loaded, replacing whatever the editor held, including text that
// was not saved.
void TAnalyticOptionsDialog::functionChanged()
{
    const QTableWidgetItem *item = FunctionsG->item(FunctionsG->currentRow(), 0);
    FunctionXmlM->setPlainText(item ? item->data(Qt::UserRole + 1).toString() : QString());
}

// Only fills the editor; the descriptor reaches the database when the user presses the save
// button.
void TAnalyticOptionsDialog::fillFunctionParams()
{
    const QTableWidgetItem *item = FunctionsG->item(FunctionsG->currentRow(), 0);
    if (item)
        FunctionXmlM->setPlainText(StandardDescriptor(item->text()));
}

void TAnalyticOptionsDialog::saveFunction()
{
    const int key = currentFunction();
    if (key <= 0)
        return;
    const QString text = FunctionXmlM->toPlainText();
    QString error;
    // Blank text is accepted, which lets a descriptor be emptied. Other text must parse, and the
    // error is thrown before the write, so the stored descriptor stays as it was.
    if (!text.trimmed().isEmpty() && !controls::XmlNode::fromXml(text.toUtf8(), &error))
        throw rtl::Error(QStringLiteral("Параметры функции не являются XML: ") + error);
    SaveFunctionDescriptor(key, text);
    // Reloading selects row 0, so the row is remembered. The save leaves the name alone, and the
    // list is ordered by it, so the number still points to the same function.
    const int row = FunctionsG->currentRow();
    loadFunctions();
    FunctionsG->setCurrentCell(row, 0);
}

// Selects the template whose key is locate, or the first one if it isn't found. With keys 7, 3, 9
// in name order, locate 9 gives row 2, while 0 matches no key and gives row 0.
void TAnalyticOptionsDialog::loadTemplates(int locate)
{
    data::Query query(MainBase());
    query.setSQL(
        QStringLiteral("select cdElement, Name, Code from ANALYTIC_ELEMENTS where cdElement > 0 order by Name"));
    query.Open();
    TemplatesLB->clear();
    int row = 0;
    for (int i = 0; !query.Eof(); query.Next(), ++i) {
        auto *item = new QListWidgetItem(query.Fields(1)->AsString(), TemplatesLB);
        item->setData(Qt::UserRole, query.Fields(0)->AsInteger());
        item->setData(Qt::UserRole + 1, query.Fields(2)->AsString());
        if (query.Fields(0)->AsInteger() == locate)
            row = i;
    }
    query.Close();
    if (TemplatesLB->count() > 0)
        TemplatesLB->setCurrentRow(row);
    else
        templateChanged();
}

// Returns 0 for an empty list and also after newTemplate; SaveTemplate takes that as a request to
// insert.
int TAnalyticOptionsDialog::currentTemplate() const
{
    const QListWidgetItem *item = TemplatesLB->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void TAnalyticOptionsDialog::templateChanged()
{
    const QListWidgetItem *item = TemplatesLB->currentItem();
    TemplateNameE->setText(item ? item->text() : QString());
    TemplateCodeM->setPlainText(item ? item->data(Qt::UserRole + 1).toString() : QString());
}

// Adds nothing to the list or the database; it only leaves the dialog without a current template,
// so that the next save inserts one.
void TAnalyticOptionsDialog::newTemplate()
{
    // Comes before the editors are filled, because losing the current row runs templateChanged,
    // which would wipe the starter script.
    TemplatesLB->setCurrentRow(-1);
    TemplatesLB->clearSelection();
    // Needed when the button is pressed twice: the row is already -1 then, no signal comes, and a
    // typed name would stay.
    TemplateNameE->clear();
    // The starter script shows the order of calls: the key from CreateArray goes to PrepareValues,
    // and DrawArray is reached only if that succeeds.
    TemplateCodeM->setPlainText(QStringLiteral("var cd: longint;\nbegin\n  cd := CreateArray('');\n  if cd >= 0 then\n"
                                               "    if PrepareValues(cd) then\n      DrawArray('')\nend."));
    TemplateNameE->setFocus();
}

void TAnalyticOptionsDialog::saveTemplate()
{
    if (TemplateNameE->text().trimmed().isEmpty())
        throw rtl::Error(QStringLiteral("Не задано наименование шаблона"));
    const int key = SaveTemplate(currentTemplate(), TemplateNameE->text().trimmed(), TemplateCodeM->toPlainText());
    // Located by key, not by row, since a new or changed name can move the template within the
    // list.
    loadTemplates(key);
}

void TAnalyticOptionsDialog::deleteTemplate()
{
    const int key = currentTemplate();
    if (key <= 0)
        return;
    // There is a current item here, because a key above 0 can only come from one. An answer other
    // than Yes leaves the template in place.
    if (shell::Confirm(QStringLiteral("Удалить шаблон \"") + TemplatesLB->currentItem()->text()
                       + QStringLiteral("\" и подготовленную по нему аналитику?"))
        != ui::Button::Yes)
        return;
    DeleteTemplate(key);
    loadTemplates(0);
}

} // namespace reports::analytic
