#pragma once

#include <QObject>

class QComboBox;
class QGridLayout;
class QLabel;
class QWidget;

namespace controls {
class TKivQuery;
}

namespace masterdata {

// The client card's parent boxes: a subdivision (sign 4) hangs under a firm,
// a unit (sign 14) under a subdivision, chosen with the firm that subdivision
// belongs to; choosing a firm narrows the subdivisions to its own. Other
// signs show neither box. The choice is written into the card's record.
class TClientParentBoxes : public QObject
{
    Q_OBJECT

public:
    // Adds both rows to `layout` from `row` on; the card record is `card`.
    TClientParentBoxes(QWidget *page, QGridLayout *layout, int row, controls::TKivQuery &card);

    // Shows the boxes the sign asks for and fills them from the database.
    // throws data::Error
    void Arrange(int sign);

    QLabel *ParentLabel = nullptr;
    QComboBox *ParentCB = nullptr;
    QLabel *FirmLabel = nullptr;
    QComboBox *FirmCB = nullptr;

private:
    // The clients of `parentSign`, of one parent or (0) of any.
    void FillParents(int parentSign, int parent);
    void ParentChosen(int index);
    void FirmChosen(int index);
    void SelectParent();

    controls::TKivQuery &m_card;
    int m_parentSign = 0;
};

} // namespace masterdata
