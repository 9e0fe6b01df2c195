/*
 * Shows one line of a payment statement in read only edits and leads back to the statement it
 * belongs to. The constructor sets the query and builds the edits from a table of rows, Init
 * refuses a document without a key and then locks the query. The button and the F4 menu item both
 * end in EditMIClick, which takes the statement's key from the link column of the same query.
 */
#include "accounting/war_ved_str_form.h"

#include "controls/db_edit.h"
#include "controls/kiv_query.h"
#include "platform/data/field.h"
#include "platform/rtl/errors.h"
#include "platform/ui/guarded.h"
#include "views/document.h"
#include "views/document_openers.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace accounting {

namespace {

constexpr int kStatement = 63;

} // namespace

TWarVedStrForm::TWarVedStrForm(QWidget *parent)
    : TMoneyCardForm(parent)
{
    setObjectName(QStringLiteral("WarVedStrForm"));
    setWindowTitle(QStringLiteral("Строчка платежной ведомости  (только просмотр)"));
    // Every join is an inner one, so a line with no DocumLink row gives an empty card. cdDocumTo
    // is the key of the statement, which EditMIClick needs.
    CardQ->setSQL(QStringLiteral(
        "select D.cdDocum, D.DocNumber, D.DocDate, D.cdClientSelf, D.cdClient, D.cdSignState, C.Client, "
        "Self.Client ClientSelf, D.cdSignDocum, D.SummaDocum, D.cdEconomy, E.Economy, DL.cdDocumTo from DocumRef D, "
        "ClientRef C, ClientRef Self, EconomyRef E, DocumLink DL where D.cdDocum = :cdDocum and D.cdClient = "
        "C.cdClient and D.cdClientSelf = Self.cdClient and D.cdEconomy = E.cdEconomy and D.cdDocum = "
        "DL.cdDocumFrom"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *grid = new QGridLayout();
    layout->addLayout(grid);
    // A row with a keyName gets a second edit in column 2 for the key behind the name: CLIENT
    // stands beside CDCLIENT, ECONOMY beside CDECONOMY.
    const struct
    {
        const char *caption;
        const char *name;
        const char *field;
        const char *keyName;
        const char *keyField;
    } rows[] = {
        {"Код", "CodeE", "CDDOCUM", nullptr, nullptr},
        {"Номер", "NumberE", "DOCNUMBER", nullptr, nullptr},
        {"Дата", "DateE", "DOCDATE", nullptr, nullptr},
        {"ФИО", "ClientE", "CLIENT", "ClientKeyE", "CDCLIENT"},
        {"Сумма", "SummaE", "SUMMADOCUM", nullptr, nullptr},
        {"Хоз.операция", "EconomyE", "ECONOMY", "EconomyKeyE", "CDECONOMY"},
    };
    int row = 0;
    for (const auto &r : rows) {
        controls::TDBEdit *e = HeaderEdit(central, r.name, r.field, true);
        if (QLatin1String(r.field) == QLatin1String("SUMMADOCUM"))
            e->setDisplayFormat(QStringLiteral("0.00"));
        AddLabelled(grid, QString::fromUtf8(r.caption), e, row, 0);
        if (r.keyName)
            grid->addWidget(HeaderEdit(central, r.keyName, r.keyField, true), row, 2);
        ++row;
    }
    auto *buttons = new QHBoxLayout();
    EditBtn = new QPushButton(QStringLiteral("Ведомость"), central);
    EditBtn->setObjectName(QStringLiteral("EditBtn"));
    connect(EditBtn, &QPushButton::clicked, this, [this] { ui::guarded([this] { EditMIClick(); }, this); });
    buttons->addStretch();
    buttons->addWidget(EditBtn);
    layout->addLayout(buttons);
    layout->addStretch();
    setCentralWidget(central);

    EditMI = new QAction(QStringLiteral("Редактировать"), this);
    EditMI->setObjectName(QStringLiteral("EditMI"));
    EditMI->setShortcut(QKeySequence(Qt::Key_F4));
    connect(EditMI, &QAction::triggered, this, [this] { ui::guarded([this] { EditMIClick(); }, this); });
    // value(0) is null for an empty menu, and insertAction then appends instead of inserting.
    MainMI->insertAction(MainMI->actions().value(0), EditMI);
    MainMI->removeAction(EconomyMI);
    resize(480, 300);
}

void TWarVedStrForm::Init(bool SelectMode, bool &Cancel)
{
    // Tested before the base Init, so that nothing is started for a document with no key.
    if (views::TDocument *document = Document(); document && document->ID() == 0)
        throw rtl::Error(QStringLiteral("Не задан код документа!"));
    TMoneyCardForm::Init(SelectMode, Cancel);
    // A view: nothing here is ever written.
    CardQ->setReadOnly(true);
}

// The statement's key is read before anything closes. The close is queued, so the click handler of
// the form's own button or action returns first.
void TWarVedStrForm::EditMIClick()
{
    if (!CardQ->Active() || CardQ->IsEmpty())
        return;
    const int statement = CardQ->FieldByName(QStringLiteral("CDDOCUMTO"))->AsInteger();
    views::OpenDocument(statement, kStatement, 0, false);
    // The line may change there: this view goes.
    QTimer::singleShot(0, this, &QWidget::close);
}

} // namespace accounting
