#pragma once

#include <QPlainTextEdit>

namespace controls {

// A memo of the older cards that only names the field it stands for: the
// card shows that field's text in it and writes a changed text back.
class TDataFieldMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TDataFieldMemo(QWidget *parent = nullptr)
        : QPlainTextEdit(parent)
    {}

    QString DataField;
};

} // namespace controls
