/*
 * Names the act's view, help topic and card form, and takes the two values the copy path hands
 * over by name; other names go on to TDocument. Letter case in the names does not matter.
 */
#include "documents/act_card_doc.h"

#include "documents/act_card_form.h"
#include "platform/rtl/variant.h"

namespace documents {

QString TActCardDoc::ViewName() const
{
    return QStringLiteral("Карточка: Акт услуг/работ");
}

int TActCardDoc::HelpContext() const
{
    return 1020;
}

void TActCardDoc::SetProperty(const QString &Name, const rtl::Variant &Value)
{
    if (Name.compare(QLatin1String("ActKind"), Qt::CaseInsensitive) == 0) {
        // A kind outside 0 to 2 falls back to the ordinary act: 2 stays 2, while 3 or -1 becomes
        // 0.
        const int kind = Value.toQVariant().toInt();
        ActKind = kind >= kOrdinary && kind <= kWriteOff ? kind : kOrdinary;
    } else if (Name.compare(QLatin1String("FillDefaults"), Qt::CaseInsensitive) == 0) {
        FillDefaults = Value.toQVariant().toBool();
    } else {
        TDocument::SetProperty(Name, Value);
    }
}

views::ViewPtr<TActCardDoc> TActCardDoc::CreateCopy(int Mode, int ID)
{
    views::ViewPtr<TActCardDoc> act = TDocument::Create<TActCardDoc>(Mode, ID);
    act->FillDefaults = false;
    return act;
}

std::unique_ptr<views::TViewForm> TActCardDoc::FormClass()
{
    return std::make_unique<TActCardForm>();
}

} // namespace documents
