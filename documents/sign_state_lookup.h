#pragma once

#include <QObject>

class QComboBox;
class QWidget;

namespace controls {
class TKivQuery;
}
namespace data {
class Query;
}

namespace documents {

// The "Статус докум." look-up of a plain card's header: the states
// Select_Allowed_SignStates gives the header's type (SignStateQ), the
// header's CDSIGNSTATE shown, a choice written into it.
class TSignStateLookup : public QObject
{
    Q_OBJECT

public:
    TSignStateLookup(controls::TKivQuery &Header, QWidget *parent);

    // The states of the header's CDSIGNDOCUM, the header's shown; nothing
    // without a header row. throws data::Error
    void Reopen();
    void Close();
    // The header's state as the current item; a state the type no longer
    // allows is shown too.
    void Show();

    QComboBox *Combo = nullptr;
    data::Query *SignStateQ = nullptr;

private:
    void Chosen(int index);
    controls::TKivQuery &m_header;
};

} // namespace documents
