#pragma once

#include <QLabel>
#include <QString>

namespace controls {

enum class TGender { gdMale, gdAvg, gdFemale };

// A label that spells an amount in Russian words, with the unit word after
// the whole part and the fraction as figures with its own word, as payment
// documents print it: "одна тысяча двести тридцать четыре рубля 56 коп.".
// Reports make one without showing it and read its caption.
class TMoneyLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TMoneyLabel(QWidget *parent = nullptr);

    [[nodiscard]] const QString &MoneyNum() const { return m_moneyNum; }
    // Removes every ThousandBreaker character and spells the rest.
    void SetMoneyNum(const QString &text);
    [[nodiscard]] int LowCount() const { return m_lowCount; }
    void SetLowCount(int count) { m_lowCount = count; }
    [[nodiscard]] TGender Gender() const { return m_gender; }
    void SetGender(TGender gender);
    [[nodiscard]] const QString &Item1() const { return m_item1; }
    void SetItem1(const QString &word);
    [[nodiscard]] const QString &Item2To4() const { return m_item2To4; }
    void SetItem2To4(const QString &word);
    [[nodiscard]] const QString &ItemOver4() const { return m_itemOver4; }
    void SetItemOver4(const QString &word);
    // Fraction words, taken at the next rebuild.
    QString PointItem1 = QStringLiteral("коп.");
    QString PointItem2To4 = QStringLiteral("коп.");
    QString PointItemOver4 = QStringLiteral("коп.");
    [[nodiscard]] QChar ThousandBreaker() const { return m_breaker; }
    void SetThousandBreaker(QChar breaker);
    bool LargeFirstLetter = false;

    // The words of an amount text with the label's words and settings.
    [[nodiscard]] QString Words(const QString &amount) const;

private:
    void rebuild() { SetMoneyNum(m_moneyNum); }

    QString m_moneyNum;
    int m_lowCount = 2;
    TGender m_gender = TGender::gdMale;
    QString m_item1 = QStringLiteral("рубль");
    QString m_item2To4 = QStringLiteral("рубля");
    QString m_itemOver4 = QStringLiteral("рублей");
    QChar m_breaker = QLatin1Char(' ');
};

} // namespace controls
