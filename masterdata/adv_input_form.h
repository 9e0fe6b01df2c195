#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace masterdata {

// "Введите параметры": goods sold by weight whose piece size is in their
// attributes. The pieces give the volume ("М3"), the weight typed over it
// the weight per cubic metre; OK stays open on a number it cannot read or
// a zero volume.
class TAdvInputForm : public QDialog
{
    Q_OBJECT

public:
    // PieceVolume: length × width × thickness of one piece, in m³.
    explicit TAdvInputForm(double PieceVolume, QWidget *parent = nullptr);
    ~TAdvInputForm() override;

    [[nodiscard]] double Weight() const { return m_weight; }
    [[nodiscard]] double WeightPerM3() const { return m_weightPerM3; }

    // Leaving "ШТ": the volume of all pieces.
    void PiecesExit();
    void done(int r) override;

    QLineEdit *PiecesEdit = nullptr;
    QLineEdit *KgEdit = nullptr;
    QLineEdit *VolumeEdit = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double m_pieceVolume = 0;
    double m_weight = 0;
    double m_weightPerM3 = 0;
};

// The size of one piece of an item from its attributes 1-3 (length, width,
// thickness); nullopt when one is missing or no number.
[[nodiscard]] std::optional<double> PieceVolume(int cdMain);

// The dialog for an item: true on OK with the weight, the weight per m³ and
// the unit (166, kilograms). An item without a readable size shows the
// attributes message and gives false with the outputs untouched.
bool InputQuantityBySize(double &Kg, double &KgPerM3, int &cdMsh, int cdMain);

} // namespace masterdata
