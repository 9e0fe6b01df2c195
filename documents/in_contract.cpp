/*
 * Sets up the card of an incoming contract on top of the general contract card.
 * TInContractDocument supplies the title, the help topic and the form, and the form's constructor
 * gives the inherited queries their SQL and lays out the inherited editors. The header is a
 * DocumRef row with its term dates in MoveOrderRef, both under the same cdDocum. The contract's
 * lines are documents themselves: DocumRef rows whose cdDocumParent is the contract's key. Adding
 * a line therefore creates a document and opens it, and deleting one goes through the document
 * too.
 */
#include "documents/in_contract.h"

#include "controls/db_edit.h"
#include "controls/kiv_db_date_edit.h"
#include "controls/kiv_db_ref_edit.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/data/update_sql.h"
#include "shell/services/script_update_sql.h"

#include <QGridLayout>

namespace documents {

namespace {

// The type of the documents made under the contract; the contract itself is stored with
// cdSignDocum 118.
constexpr int kInContractLineType = 119;

// Every key joins its row outer: a contract made elsewhere may lack its
// delivery row, and a client gone must not make it open as a new one.
const QString kInContractSelect = QStringLiteral(
    "select DR.cdDocum, DR.DocDate, DR.DocNumber, DR.cdClient, DR.cdClientSelf, DR.cdGoodsOut, DR.cdClientWill,\n"
    "  DR.cdSignDocum, CRSelf.Client ClientSelf, CR.Client Client, CRGoodsOut.Client GoodsOut,\n"
    "  CRWill.Client ClientWill, MOR.StartUnload, MOR.StopUnload, DR.cdMain cdMainAdd, MR.Obozn OboznAdd,\n"
    "  DR.Document, DR.Comment, DR.Options, DR.cdAccountClientSelf, DR.cdAccountClient\n"
    "from DocumRef DR\n"
    "left join ClientRef CRSelf on CRSelf.cdClient = DR.cdClientSelf\n"
    "left join ClientRef CR on CR.cdClient = DR.cdClient\n"
    "left join ClientRef CRGoodsOut on CRGoodsOut.cdClient = DR.cdGoodsOut\n"
    "left join ClientRef CRWill on CRWill.cdClient = DR.cdClientWill\n"
    "left join MoveOrderRef MOR on MOR.cdDocum = DR.cdDocum\n"
    "left join MainRef MR on MR.cdMain = DR.cdMain\n"
    "where DR.cdDocum = :cdDocum");

// One statement serves both a new and a changed contract: it updates the term row with this
// cdDocum or inserts it if there is none. A contract that lacked the row gains it at the next
// save.
const QString kInContractTermWrite =
    QStringLiteral("update or insert into MoveOrderRef (cdDocum, StartUnLoad, StopUnLoad)\n"
                   "values (:cdDocum, :StartUnLoad, :StopUnLoad) matching (cdDocum);");

// Here :cdDocum is the contract's key, while the selected cdDocum is that of the line. Lines of
// the same date are ordered by key, which keeps their sequence stable. A line with an unknown
// state still appears, with SignState empty.
const QString kInContractLines = QStringLiteral(
    "select DR.cdDocum, DR.DocDate, DR.DocNumber, DR.SummaDocum, DR.SummaDocumVisible, DR.Comment, DR.cdSignState,\n"
    "  SSR.SignState, DR.cdDocumParent, DR.cdSignDocum, DR.cdClientSelf, DR.cdClient\n"
    "from DocumRef DR\n"
    "left join SignStateRef SSR on SSR.cdSignState = DR.cdSignState\n"
    "where DR.cdDocumParent = :cdDocum\n"
    "order by DR.DocDate, DR.cdDocum");

} // namespace

QString TInContractDocument::ViewName() const
{
    return QStringLiteral("Карточка: Договор входящий");
}

int TInContractDocument::HelpContext() const
{
    return 1036;
}

std::unique_ptr<views::TViewForm> TInContractDocument::FormClass()
{
    return std::make_unique<TInContractCardForm>();
}

TInContractCardForm::TInContractCardForm(QWidget *parent)
    : TContractCardForm(parent)
{
    setObjectName(QStringLiteral("InContractCardForm"));
    setWindowTitle(QStringLiteral("Договор входящий"));
    CardQ->setSQL(kInContractSelect);
    // The parameters carry the column names of kInContractSelect, which is why cdMain is written
    // from its alias cdMainAdd. The row is found by old_cdDocum, the key as it was read. The
    // second statement stores the term dates, so both must go with a save.
    CardUS->setModifySQL(
        {QStringLiteral("update DocumRef set DocDate = :DocDate, DocNumber = :DocNumber, cdClient = :cdClient,\n"
                        "  cdClientSelf = :cdClientSelf, cdGoodsOut = :cdGoodsOut, cdClientWill = :cdClientWill,\n"
                        "  Document = :Document, Comment = :Comment, Options = :Options, cdMain = :cdMainAdd,\n"
                        "  cdAccountClient = :cdAccountClient, cdAccountClientSelf = :cdAccountClientSelf\n"
                        "where cdDocum = :old_cdDocum;"),
         kInContractTermWrite});
    // The DocumRef row comes first and its term row second. The type 118 is written into the
    // statement, so it does not depend on a value in the card.
    CardUS->setInsertSQL(
        {QStringLiteral("insert into DocumRef (cdDocum, cdSignDocum, DocDate, DocNumber, cdClient, cdClientSelf,\n"
                        "  cdGoodsOut, cdClientWill, Document, Comment, Options, cdMain, cdAccountClient,\n"
                        "  cdAccountClientSelf)\n"
                        "values (:cdDocum, 118, :DocDate, :DocNumber, :cdClient, :cdClientSelf, :cdGoodsOut,\n"
                        "  :cdClientWill, :Document, :Comment, :Options, :cdMainAdd, :cdAccountClient,\n"
                        "  :cdAccountClientSelf);"),
         kInContractTermWrite});
    // The list shows SummaDocum, states and other columns that its insert does not write; a new
    // line starts with its key, parent, type, date and the two parties.
    ListQ->setSQL(kInContractLines);
    // The key is the card's (NextKey): it opens the order it has just made.
    ListU->setInsertSQL(
        QStringLiteral("insert into DocumRef (cdDocum, cdDocumParent, cdSignDocum, DocDate, cdClientSelf, cdClient,\n"
                       "  cdDocumDog)\n"
                       "values (:cdDocum, :cdDocumParent, :cdSignDocum, :DocDate, :cdClientSelf, :cdClient,\n"
                       "  :cdDocumParent)"));
    // Runs before the row leaves the list, while its key can still be read from the current
    // record.
    ListQ->BeforeDelete = [this](data::DataSet &) { DeleteLineDocument(); };

    MakeContractEditors(QStringLiteral("Поставщик "), QStringLiteral("Инициатор "));

    AddLabeled(0, 0, QStringLiteral("Код"), CodeE);
    AddLabeled(0, 2, QStringLiteral("Документ"), DocumentE);
    AddLabeled(0, 4, QStringLiteral("№"), DocNumberE);
    AddLabeled(0, 6, QStringLiteral("Дата документа"), DocDateE);
    AddLabeled(1, 0, QStringLiteral("Срок действия с"), StartUnloadE);
    AddLabeled(1, 2, QStringLiteral("по"), StopUnloadE);
    AddLabeled(1, 4, QStringLiteral("Комментарий"), CommentE, 3);
    // Rows 2 to 6 give each reference editor the full width: the label and editor pairs above
    // start at columns 0, 2, 4 and 6, which makes eight columns.
    HeaderGrid->addWidget(ClientSelfE, 2, 0, 1, 8);
    HeaderGrid->addWidget(ClientE, 3, 0, 1, 8);
    HeaderGrid->addWidget(ClientWillE, 4, 0, 1, 8);
    HeaderGrid->addWidget(GoodsOutE, 5, 0, 1, 8);
    HeaderGrid->addWidget(MainAddE, 6, 0, 1, 8);

    SetLineColumns({
        {"CDDOCUM", "Код док.", "", true, true},
        {"DOCNUMBER", "Номер", "", true, true},
        {"DOCDATE", "Дата", "dd.mm.yyyy", true, true},
        {"SIGNSTATE", "Состояние", "", true, true},
        {"COMMENT", "Комментарий", "", true, true},
    });
}

TInContractCardForm::~TInContractCardForm() = default;

// The two names are the key and the name of one party in kInContractSelect, so they must stay a
// matching pair if that query changes.
void TInContractCardForm::ClientChanged()
{
    CopyClientWhileZero("CDGOODSOUT", "GOODSOUT");
}

void TInContractCardForm::NewLine()
{
    // The same type is used to add the document and to open it. A key of zero or less means no
    // line was made, and nothing is opened.
    const int key = AddLineDocument(kInContractLineType);
    if (key > 0)
        OpenLine(key, kInContractLineType);
}

} // namespace documents
