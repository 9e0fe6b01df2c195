#pragma once

#include "controls/grid_layout_desc.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace data {
class DataSet;
class Field;
} // namespace data

namespace script {
class TIdentFunc;
class TIdentGlobal;
} // namespace script

namespace controls {

class TKivDBGrid;
class TKivDrawConditions;
class TobParser;

// One row-colouring rule of a grid: a Boolean expression of the script
// language with the font and background of the rows it matches. The rule
// keeps its compiled code (or the compile error) until its text changes.
class TKivDrawCondition
{
public:
    explicit TKivDrawCondition(TKivDrawConditions *collection = nullptr);
    ~TKivDrawCondition();
    TKivDrawCondition(const TKivDrawCondition &) = delete;
    TKivDrawCondition &operator=(const TKivDrawCondition &) = delete;

    [[nodiscard]] const QString &Condition() const { return m_condition; }
    void SetCondition(const QString &condition);
    [[nodiscard]] QColor Background() const { return m_background; }
    void SetBackground(const QColor &color);
    [[nodiscard]] const QFont &Font() const { return m_font; }
    [[nodiscard]] QColor FontColor() const { return m_fontColor; }
    void SetFont(const QFont &font, const QColor &color);
    [[nodiscard]] bool DefaultBackground() const { return m_defaultBackground; }
    void SetDefaultBackground(bool value);
    [[nodiscard]] bool DefaultFont() const { return m_defaultFont; }
    void SetDefaultFont(bool value);
    [[nodiscard]] const QString &Comment() const { return m_comment; }
    void SetComment(const QString &comment) { m_comment = comment; }

    // Copies the condition, switches, font, background and comment (not the
    // compiled code).
    void Assign(const TKivDrawCondition &source);
    [[nodiscard]] TKivDrawConditionDesc desc() const;
    void setDesc(const TKivDrawConditionDesc &desc);

    [[nodiscard]] TKivDrawConditions *Collection() const { return m_collection; }
    [[nodiscard]] int Index() const;

    // The condition's value for a row of the grid's data set; throws the
    // compile error ("Ошибка … стр. N поз. M") or the script's run-time error.
    bool Evaluate(int row);
    // The kept compile error of the current text, empty when none (or not
    // compiled yet).
    [[nodiscard]] const QString &compileError() const { return m_error; }
    // Compiles the condition when it has not been yet and returns the
    // compile error, empty for a blank or sound condition.
    QString CompileCheck();
    // Whether the compiled code asks for the column title ("Заголовок"): a
    // rule that does not is evaluated once per row of a paint.
    [[nodiscard]] bool readsTitle() const { return m_readsTitle; }

private:
    friend class TKivDrawConditions;
    friend class TobParser;
    void changed();
    void dropCode();

    TKivDrawConditions *m_collection;
    QString m_condition;
    QColor m_background;
    QFont m_font;
    QColor m_fontColor{Qt::black};
    bool m_defaultBackground = true;
    bool m_defaultFont = true;
    QString m_comment;
    // TranslatedIdent: the scope the condition was compiled into; its main
    // block is the TranslatedCondition.
    std::unique_ptr<script::TIdentFunc> m_ident;
    bool m_compiled = false;
    QString m_error;
    bool m_readsTitle = true;
};

// Compiles and runs the condition of a rule against one row: the condition
// is one Boolean expression (nothing else; see TTransBuf::CompileCondition)
// compiled into a scope under ConditionIdents and kept with its rule.
class TobParser
{
public:
    explicit TobParser(TKivDrawConditions &conditions);

    // The rule's value for the row; false for a blank condition. Throws.
    bool IsTrue(TKivDrawCondition &rule, int row);

private:
    friend class TKivDrawCondition;
    void Compile(TKivDrawCondition &rule);
    bool Execute(TKivDrawCondition &rule, int row);

    TKivDrawConditions &m_conditions;
};

// The row-colouring rules of a grid, tried in their order for every data
// cell; the first that matches gives the cell its font and background.
class TKivDrawConditions : public QObject
{
    Q_OBJECT

public:
    explicit TKivDrawConditions(TKivDBGrid *grid = nullptr);
    ~TKivDrawConditions() override;

    [[nodiscard]] TKivDBGrid *Grid() const { return m_grid; }
    [[nodiscard]] int Count() const { return int(m_items.size()); }
    TKivDrawCondition &Add();
    [[nodiscard]] TKivDrawCondition &GetItem(int index) const { return *m_items.at(size_t(index)); }
    [[nodiscard]] int IndexOf(const TKivDrawCondition *rule) const;
    void Clear();
    // Removes one rule; the others keep all they hold but are rebuilt, so
    // their compiled code is made again when next needed.
    void DeleteItem(int index);
    // Rule from takes index to.
    void Move(int from, int to);
    void Assign(const TKivDrawConditions &source);

    [[nodiscard]] std::vector<TKivDrawConditionDesc> descs() const;
    void setDescs(const std::vector<TKivDrawConditionDesc> &descs);

    void BeginUpdate() { ++m_updating; }
    void EndUpdate();

    // The first rule whose condition is true for the row, nullptr when none.
    // A rule that fails (compile error, run-time error, a null real field)
    // counts as not matching.
    TKivDrawCondition *FindMatching(int row);
    // Colours of a data cell of a model row in the column titled title:
    // the first matching rule's font (with the grid font's size) and
    // background unless they are the defaults. False when no rule matched.
    bool ApplyTo(QFont &font, QColor &textColor, QColor &color, int row, const QString &title);
    // Shows which rule colours the grid's current record in the column
    // titled title: its comment, "Нет пояснения", or "Обычная раскраска".
    void Explain(const QString &title);

    [[nodiscard]] const QString &currentTitle() const { return m_title; }
    void setCurrentTitle(const QString &title) { m_title = title; }
    [[nodiscard]] int currentIndex() const { return m_current; }
    // The text "Заголовок" gives: the explained title while explaining.
    [[nodiscard]] QString titleForScript() const { return m_explaining ? m_explainedTitle : m_title; }
    // The field a script name reads: a field of the data set, else the
    // field of the first column description titled so; cached per grid
    // until its columns or fields change.
    [[nodiscard]] data::Field *fieldForScript(const QString &name);
    [[nodiscard]] data::DataSet *dataSet() const;

    // Forgets the row results of the last paint (the grid calls it before
    // painting) and the resolved field names (columns or fields changed).
    void startPaint();
    void fieldsChanged();
    // Counts the changes of fieldsChanged: a rule's call site bound to a
    // field holds while it stays.
    [[nodiscard]] unsigned fieldsGeneration() const { return m_fieldsGeneration; }

signals:
    // A rule changed: the grid repaints.
    void changed();

private:
    friend class TKivDrawCondition;
    void ruleChanged();

    QPointer<TKivDBGrid> m_grid;
    std::vector<std::unique_ptr<TKivDrawCondition>> m_items;
    std::unique_ptr<TobParser> m_parser;
    QString m_title;
    int m_current = -1;
    bool m_explaining = false;
    QString m_explainedTitle;
    int m_updating = 0;
    bool m_pendingChange = false;
    // results of the rules that ignore the title, for the row painted last
    int m_cachedRow = -1;
    std::vector<signed char> m_cached;
    std::vector<std::pair<QString, data::Field *>> m_fieldNames;
    unsigned m_fieldsGeneration = 0;
};

// The one script scope of the grids' conditions: the variables ResultBool
// and Parser and the field functions, no built-ins.
script::TIdentGlobal &ConditionIdents();

} // namespace controls
