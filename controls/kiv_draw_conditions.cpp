/*
 * Colours grid rows by scripted rules: the first rule whose condition holds for a row supplies its
 * font and background. ApplyTo, for painting, and Explain, for the user, both go through
 * FindMatching, which takes the rules in list order and has the parser compile a condition once
 * and then execute it. While it executes, a file-wide pointer names the collection and row that
 * the script's field functions read. Results are cached for one row at a time. Found fields are
 * remembered too, so fieldsChanged must be called whenever the grid's fields or columns change.
 */
#include "controls/kiv_draw_conditions.h"

#include "controls/font_desc.h"
#include "controls/kiv_db_grid.h"
#include "controls/kiv_query.h"
#include "controls/script/cp1251.h"
#include "controls/script/executer_code.h"
#include "controls/script/ident_global.h"
#include "controls/script/script_error.h"
#include "controls/script/trans_buf.h"
#include "platform/data/data_set.h"
#include "platform/data/field.h"
#include "platform/ui/dialog_service.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPalette>

#include <algorithm>
#include <optional>
#include <string_view>

Q_LOGGING_CATEGORY(lcConditions, "erp.grid.conditions")

namespace controls {

namespace {

// Compiled conditions leave their result in this variable, and Execute reads it from there.
const char *const ResultBoolName = "ResultBool";
const char *const ParserName = "Parser";

// The rule being evaluated and the row it reads; the field functions find
// them here (the Parser variable holds no address).
struct Running
{
    TKivDrawConditions *conditions = nullptr;
    int row = -1;
};
// A plain pointer without locking, so conditions have to be evaluated on one thread. It is null
// outside a run, which the field functions test for.
Running *running = nullptr;

// Publishes the running rule's collection and row for the length of a scope. The destructor puts
// the previous value back, also when the script throws, so one run may be nested in another.
// Copying is deleted because the global points into this very object.
struct RunningScope
{
    Running state;
    Running *previous;
    RunningScope(TKivDrawConditions &conditions, int row)
        : state{&conditions, row}
        , previous(running)
    {
        running = &state;
    }
    ~RunningScope() { running = previous; }
    RunningScope(const RunningScope &) = delete;
    RunningScope &operator=(const RunningScope &) = delete;
};

// A stop of the interpreter (an unknown operation) while painting ends the
// rule quietly: it counts as not matching, no box comes up.
class ConditionExecuter : public script::TExecuterCode
{
public:
    void Error(int code, const QString &detail) override
    {
        qCDebug(lcConditions) << "condition stopped:" << errorText(code) << detail;
        // The result variable may already hold true when a run stops halfway, so Execute needs
        // this flag to reject it.
        m_stopped = true;
    }
    [[nodiscard]] bool stopped() const { return m_stopped; }

private:
    bool m_stopped = false;
};

// Outer blanks and letter case do not matter, so " заголовок " is the title as well.
bool isTitleName(const QString &name)
{
    return name.trimmed().compare(QStringLiteral("Заголовок"), Qt::CaseInsensitive) == 0;
}

QString argumentName(script::TIdentFunc &f)
{
    return script::cp1251::toUnicode(f.GetParam(0).str.view());
}

bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// What a field function reads in the running row: the value (nullopt for
// an unknown name), the field it comes from (nullptr for the title) and the
// title text when the name is "Заголовок".
struct FieldRead
{
    std::optional<QVariant> value;
    const data::Field *field = nullptr;
    QString title;
};

FieldRead readTitle()
{
    FieldRead read;
    read.title = running->conditions->titleForScript();
    read.value = QVariant(read.title);
    return read;
}

// Asks the data set for the running row by number, so no cursor is moved here. A null field or a
// missing data set leaves the value unset, which the callers treat as an unknown name.
FieldRead readField(const data::Field *field)
{
    FieldRead read;
    read.field = field;
    data::DataSet *dataSet = running->conditions->dataSet();
    if (field && dataSet)
        read.value = dataSet->valueAt(running->row, *field);
    return read;
}

FieldRead readByName(const QString &name)
{
    if (!running || !running->conditions)
        return {};
    // The title is tested first, so a field with this same name cannot be reached from a
    // condition.
    if (isTitleName(name))
        return readTitle();
    return readField(running->conditions->fieldForScript(name));
}

// A call site of a field function with a constant name, bound to what the
// name means in its grid: the name converted once, the field found once
// until the grid's columns or fields change.
struct BoundField
{
    QString name;
    bool title = false;
    const TKivDrawConditions *conditions = nullptr;
    const data::Field *field = nullptr;
    // The collection's counter at the time of binding. fieldsChanged raises it, so a binding made
    // at 4 is no longer used once the counter stands at 5, and its field pointer is not touched.
    unsigned generation = 0;

    [[nodiscard]] FieldRead read() const
    {
        // Another grid's run or a change since the binding: the name is looked up again.
        if (!running || running->conditions != conditions || conditions->fieldsGeneration() != generation)
            return readByName(name);
        return title ? readTitle() : readField(field);
    }
};

void setString(script::TIdentFunc &f, const QString &text)
{
    f.result().str.assign(script::cp1251::fromUnicode(text)); // cut to 255 bytes
}

// An unknown name and a null value both give an empty string. A read without a field can only be
// the title here, so its text is used directly.
void putString(script::TIdentFunc &f, const FieldRead &read, const QString &)
{
    if (!read.value || isNullValue(*read.value))
        return setString(f, QString());
    setString(f, read.field ? read.field->stringOf(*read.value) : read.title);
}

// Unknown names and nulls give 0, as does a title that is not a number: "12" gives 12, "Итого"
// gives 0.
void putInteger(script::TIdentFunc &f, const FieldRead &read, const QString &)
{
    std::int32_t result = 0;
    if (read.value && !isNullValue(*read.value))
        result = read.field ? std::int32_t(read.field->largeIntOf(*read.value)) : read.title.trimmed().toInt();
    f.result().u.lng = result;
}

// Unlike the other two conversions this one tells an unknown name from a null: the unknown name
// gives 0, while the null throws. During painting FindMatching catches the error and goes on to
// the next rule.
void putFloat(script::TIdentFunc &f, const FieldRead &read, const QString &name)
{
    long double result = 0;
    if (read.value) {
        // a null has no real value: the rule then does not match
        if (isNullValue(*read.value))
            throw script::ScriptError(QStringLiteral("Поле \"") + name + QStringLiteral("\" не содержит значения"));
        result = read.field ? read.field->floatOf(*read.value) : read.title.trimmed().toDouble();
    }
    f.result().u.ext = result;
}

using PutField = void (*)(script::TIdentFunc &, const FieldRead &, const QString &);

// The route for a call site that is not bound: the name is converted and looked up on every call.
// Put is a template parameter so that each conversion yields a plain function to register.
template <PutField Put>
void fieldByName(script::TIdentFunc &f)
{
    const QString name = argumentName(f);
    Put(f, readByName(name), name);
}

// Binds a call site whose name is a known field or the title; any other
// keeps the lookup by name on every call.
template <PutField Put>
script::NativeProc bindField(const script::Value &argument)
{
    if (!running || !running->conditions)
        return {};
    BoundField bound;
    bound.name = script::cp1251::toUnicode(argument.str.view());
    bound.title = isTitleName(bound.name);
    bound.conditions = running->conditions;
    bound.generation = running->conditions->fieldsGeneration();
    if (!bound.title) {
        bound.field = running->conditions->fieldForScript(bound.name);
        if (!bound.field)
            return {};
    }
    // The binding is captured by value, since the returned procedure is used after this function
    // has ended.
    return [bound](script::TIdentFunc &f) { Put(f, bound.read(), bound.name); };
}

void titleFunction(script::TIdentFunc &f)
{
    setString(f, running && running->conditions ? running->conditions->titleForScript() : QString());
}

// The script's strings and identifiers are CP1251 bytes while the literals here are UTF-8, so
// names have to pass through this before they are registered or looked up.
std::string bytes(const char *utf8)
{
    return script::cp1251::fromUnicode(QString::fromUtf8(utf8));
}

// The order is fixed: makeConditionIdents ties positions 0, 1 and 2 to the string, integer and
// floating conversions. codeReadsTitle picks the names by the same positions, so a further name
// has to be added in both places.
const char *const FieldFunctionNames[] = {"Поле_Строковое", "Поле_Целое", "Поле_Вещественное"};

template <PutField Put>
void registerField(script::TIdentGlobal &scope, const char *utf8, script::Tag result)
{
    const std::string name = bytes(utf8);
    // The function is added by the callback, not by this call, so it captures the name by value.
    // Lookups elsewhere allow for the function being absent from the table.
    scope.RegisterFunc(name, [name, result](script::TIdentGlobal &into) {
        into.AddFunc(name, result, fieldByName<Put>, script::MakeParam("FieldName", script::Tag::String));
        if (script::TIdentVar *added = into.IdentTab().find(name))
            added->asFunc()->setBinder(bindField<Put>);
    });
}

std::unique_ptr<script::TIdentGlobal> makeConditionIdents()
{
    auto scope = std::make_unique<script::TIdentGlobal>();
    scope->AddVar(ResultBoolName, script::Tag::Boolean);
    scope->AddVar(ParserName, script::Tag::LongInt);
    registerField<putString>(*scope, FieldFunctionNames[0], script::Tag::String);
    registerField<putInteger>(*scope, FieldFunctionNames[1], script::Tag::LongInt);
    registerField<putFloat>(*scope, FieldFunctionNames[2], script::Tag::Extended);
    const std::string title = bytes("Заголовок");
    scope->RegisterFunc(
        title, [title](script::TIdentGlobal &into) { into.AddFunc(title, script::Tag::String, titleFunction); });
    return scope;
}

// A missing variable is reported as a ScriptError, so callers get a reference they can use without
// a test.
script::TIdentVar &globalVariable(const char *name)
{
    script::TIdentVar *ident = ConditionIdents().IdentTab().find(name);
    if (!ident)
        throw script::ScriptError(
            QStringLiteral("Нет глобальной переменной транслятора \"%1\"").arg(QString::fromLatin1(name)));
    return *ident;
}

// Whether compiled code may read the column title: it calls "Заголовок",
// or a field function with the text "Заголовок" or with a computed name.
bool codeReadsTitle(const script::CodeList &code)
{
    // May be null if the title function is not in the table, in which case no code can refer to it
    // and the first test in the loop is skipped.
    const script::TIdentVar *title = ConditionIdents().IdentTab().find(bytes("Заголовок"));
    const std::string fieldFunctions[] = {script::cp1251::upper(bytes(FieldFunctionNames[0])),
                                          script::cp1251::upper(bytes(FieldFunctionNames[1])),
                                          script::cp1251::upper(bytes(FieldFunctionNames[2]))};
    const std::string titleName = script::cp1251::upper(bytes("Заголовок"));
    for (size_t i = 0; i < code.size(); ++i) {
        const script::TCode &item = code[i];
        if (!item.ident)
            continue;
        if (title && item.ident == title)
            return true;
        if (item.kind != script::op::CallPush && item.kind != script::op::Call)
            continue;
        const std::string &name = item.ident->name();
        if (std::find(std::begin(fieldFunctions), std::end(fieldFunctions), name) == std::end(fieldFunctions))
            continue;
        const script::TCode *argument = i > 0 ? &code[i - 1] : nullptr;
        // Relies on the single argument being pushed directly before the call. Anything but a
        // constant string there is a computed name, which might turn out to be the title, so the
        // answer is the cautious true.
        if (!argument || argument->kind != script::op::PushString || !argument->constant)
            return true;
        std::string_view text = argument->constant->str.view();
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        // For example, a field function called with " Заголовок" is trimmed, upper-cased and
        // recognised as reading the title, while one called with a constant field name lets the
        // loop go on.
        if (script::cp1251::upper(text) == titleName)
            return true;
    }
    return false;
}

} // namespace

// Built on the first call and shared by the rules of all grids, together with its result variable.
// That is why Execute clears the result before a run.
script::TIdentGlobal &ConditionIdents()
{
    static const std::unique_ptr<script::TIdentGlobal> scope = makeConditionIdents();
    return *scope;
}

// ---------------------------------------------------------------------------

TKivDrawCondition::TKivDrawCondition(TKivDrawConditions *collection)
    : m_collection(collection)
    , m_background(QApplication::palette().color(QPalette::Base))
    , m_font(QApplication::font())
{}

TKivDrawCondition::~TKivDrawCondition() = default;

// A rule without a collection has nobody to tell and changes silently.
void TKivDrawCondition::changed()
{
    if (m_collection)
        m_collection->ruleChanged();
}

// Forgets the code and the kept error together, so the next evaluation compiles afresh. Until then
// the rule counts as reading the title, which keeps its result out of the row cache.
void TKivDrawCondition::dropCode()
{
    m_ident.reset();
    m_compiled = false;
    m_error.clear();
    m_readsTitle = true;
}

// Setting the same text again keeps the compiled code, or the kept error, and announces nothing.
void TKivDrawCondition::SetCondition(const QString &condition)
{
    if (condition == m_condition)
        return;
    m_condition = condition;
    dropCode();
    changed();
}

// Appearance does not affect the compiled condition, so this setter and the font ones keep the
// code and only announce the change.
void TKivDrawCondition::SetBackground(const QColor &color)
{
    if (color == m_background)
        return;
    m_background = color;
    changed();
}

void TKivDrawCondition::SetFont(const QFont &font, const QColor &color)
{
    if (font == m_font && color == m_fontColor)
        return;
    m_font = font;
    m_fontColor = color;
    changed();
}

void TKivDrawCondition::SetDefaultBackground(bool value)
{
    if (value == m_defaultBackground)
        return;
    m_defaultBackground = value;
    changed();
}

void TKivDrawCondition::SetDefaultFont(bool value)
{
    if (value == m_defaultFont)
        return;
    m_defaultFont = value;
    changed();
}

void TKivDrawCondition::Assign(const TKivDrawCondition &source)
{
    if (&source == this)
        return;
    // Brackets the setters so that several changed properties lead to one signal instead of one
    // each.
    if (m_collection)
        m_collection->BeginUpdate();
    // Only the text is taken over, not the compiled code; if it differs, this rule compiles it on
    // its next evaluation.
    SetCondition(source.m_condition);
    SetDefaultBackground(source.m_defaultBackground);
    SetDefaultFont(source.m_defaultFont);
    SetFont(source.m_font, source.m_fontColor);
    SetBackground(source.m_background);
    m_comment = source.m_comment;
    if (m_collection)
        m_collection->EndUpdate();
}

TKivDrawConditionDesc TKivDrawCondition::desc() const
{
    TKivDrawConditionDesc d;
    d.Condition = m_condition;
    d.BackGround = colorValue(m_background);
    d.DefaultBackGround = m_defaultBackground;
    d.DefaultFont = m_defaultFont;
    d.Comment = m_comment;
    d.Font = fontDesc(m_font, m_fontColor);
    return d;
}

void TKivDrawCondition::setDesc(const TKivDrawConditionDesc &d)
{
    if (m_collection)
        m_collection->BeginUpdate();
    SetCondition(d.Condition);
    const QColor background = colorOf(d.BackGround);
    // A stored value that yields no valid colour falls back to the palette's base colour, as the
    // font colour below falls back to the palette's text colour.
    SetBackground(background.isValid() ? background : QApplication::palette().color(QPalette::Base));
    SetDefaultBackground(d.DefaultBackGround);
    SetDefaultFont(d.DefaultFont);
    const QColor fontColor = colorOf(d.Font.color);
    SetFont(fontOf(d.Font), fontColor.isValid() ? fontColor : QApplication::palette().color(QPalette::Text));
    m_comment = d.Comment;
    if (m_collection)
        m_collection->EndUpdate();
}

int TKivDrawCondition::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

// Returns false for a blank condition or without a data set, and throws a ScriptError when the
// condition does not compile. The rule is recorded as current before these checks, so even a blank
// one is noted.
bool TKivDrawCondition::Evaluate(int row)
{
    if (!m_collection)
        return false;
    m_collection->m_current = Index();
    if (!m_collection->dataSet() || m_condition.trimmed().isEmpty())
        return false;
    return m_collection->m_parser->IsTrue(*this, row);
}

// Returns the error text, empty if the condition is blank or compiles. A rule already compiled or
// already failed is not translated again.
QString TKivDrawCondition::CompileCheck()
{
    if (!m_collection || m_condition.trimmed().isEmpty() || m_compiled || !m_error.isEmpty())
        return m_error;
    try {
        m_collection->m_parser->Compile(*this);
    } catch (const script::ScriptError &) {
        // the error is kept with the rule and returned
    }
    return m_error;
}

// ---------------------------------------------------------------------------

TobParser::TobParser(TKivDrawConditions &conditions)
    : m_conditions(conditions)
{}

bool TobParser::IsTrue(TKivDrawCondition &rule, int row)
{
    if (rule.m_condition.trimmed().isEmpty())
        return false;
    // A failed compile is kept with its rule until the text changes.
    if (!rule.m_error.isEmpty())
        throw script::ScriptError(rule.m_error);
    if (!rule.m_compiled)
        Compile(rule);
    return Execute(rule, row);
}

// Builds the code in a local scope and hands it to the rule only on success, so a failure leaves
// just the error text behind. The scope's parent is the shared table, where the condition finds
// its functions and variables.
void TobParser::Compile(TKivDrawCondition &rule)
{
    auto scope = std::make_unique<script::TIdentFunc>("MyProg", script::Tag::None, &ConditionIdents());
    const std::string text = script::cp1251::fromUnicode(rule.m_condition);
    script::TTransBuf translator(text.data(), text.size(), scope.get());
    if (!translator.CompileCondition(globalVariable(ResultBoolName))) {
        rule.m_error = QStringLiteral("Ошибка ") + translator.errorText()
                       + QStringLiteral(" стр. %1 поз. %2").arg(translator.line() + 1).arg(translator.position());
        rule.m_readsTitle = false;
        throw script::ScriptError(rule.m_error);
    }
    // Has to come before the move below, which leaves scope empty.
    rule.m_readsTitle = codeReadsTitle(scope->ExecCode());
    rule.m_ident = std::move(scope);
    rule.m_compiled = true;
}

bool TobParser::Execute(TKivDrawCondition &rule, int row)
{
    script::TIdentVar &result = globalVariable(ResultBoolName);
    script::TIdentVar &parser = globalVariable(ParserName);
    // The variable is shared, so without this a rule that ends before setting it would inherit the
    // result of the rule before.
    result.storage().u.bln = 0;
    // The script sees rule numbers from 1: index 0 becomes 1, and a rule outside the list, with
    // index -1, becomes 0.
    parser.storage().u.lng = rule.Index() + 1;
    // Must be in place before ExecCode, since the field functions find their row through it.
    RunningScope scope(m_conditions, row);
    ConditionExecuter executer;
    executer.ExecCode(*rule.m_ident);
    return !executer.stopped() && result.storage().u.bln != 0;
}

// ---------------------------------------------------------------------------

TKivDrawConditions::TKivDrawConditions(TKivDBGrid *grid)
    : m_grid(grid)
    , m_parser(std::make_unique<TobParser>(*this))
{}

TKivDrawConditions::~TKivDrawConditions() = default;

// The returned reference survives later additions because the list holds pointers to the rules; it
// ends with Clear, DeleteItem, Assign or setDescs.
TKivDrawCondition &TKivDrawConditions::Add()
{
    m_items.push_back(std::make_unique<TKivDrawCondition>(this));
    ruleChanged();
    return *m_items.back();
}

int TKivDrawConditions::IndexOf(const TKivDrawCondition *rule) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == rule)
            return int(i);
    return -1;
}

void TKivDrawConditions::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    ruleChanged();
}

// Copies the remaining rules into a temporary collection and assigns that back. All rules are new
// objects afterwards, so earlier references to any of them are no longer valid, and conditions
// compile again on their next run.
void TKivDrawConditions::DeleteItem(int index)
{
    if (index < 0 || index >= Count())
        return;
    TKivDrawConditions copy;
    for (int i = 0; i < Count(); ++i)
        if (i != index)
            copy.Add().Assign(GetItem(i));
    Assign(copy);
}

// The target is the position in the finished list: moving 0 to 2 in A, B, C first leaves B, C and
// then gives B, C, A. The rule object itself is kept with its compiled code. Order matters because
// the first match wins.
void TKivDrawConditions::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    auto rule = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(rule));
    ruleChanged();
}

void TKivDrawConditions::Assign(const TKivDrawConditions &source)
{
    // Assigning a collection to itself would clear the very rules it is about to copy.
    if (&source == this)
        return;
    BeginUpdate();
    m_items.clear();
    for (int i = 0; i < source.Count(); ++i)
        Add().Assign(source.GetItem(i));
    // An empty source adds no rule and so reports nothing by itself; this call makes sure the
    // replacement is announced.
    ruleChanged();
    EndUpdate();
}

std::vector<TKivDrawConditionDesc> TKivDrawConditions::descs() const
{
    std::vector<TKivDrawConditionDesc> result;
    for (const auto &rule : m_items)
        result.push_back(rule->desc());
    return result;
}

// Replaces the whole list within one update, so listeners hear of it once, after the last rule is
// in place.
void TKivDrawConditions::setDescs(const std::vector<TKivDrawConditionDesc> &descs)
{
    BeginUpdate();
    m_items.clear();
    for (const TKivDrawConditionDesc &d : descs)
        Add().setDesc(d);
    ruleChanged();
    EndUpdate();
}

void TKivDrawConditions::EndUpdate()
{
    // Updates nest, and only the outermost end sends the signal. While Assign copies rules, each
    // rule's own bracket takes the counter from 1 to 2 and back without a signal; the final step
    // to 0 sends one. A surplus call is ignored.
    if (m_updating > 0 && --m_updating == 0 && m_pendingChange) {
        m_pendingChange = false;
        emit changed();
    }
}

void TKivDrawConditions::ruleChanged()
{
    // The cache is dropped even in the middle of an update, because cached results are stored by
    // rule position and would no longer fit the list.
    m_cachedRow = -1;
    if (m_updating > 0) {
        m_pendingChange = true;
        return;
    }
    emit changed();
}

data::DataSet *TKivDrawConditions::dataSet() const
{
    return m_grid ? m_grid->dataSet() : nullptr;
}

// Resolves a name as a field name first and then as a column caption, ignoring case for the
// caption; the first column with that caption decides. The answer is remembered under the exact
// text asked for, and so is a failure, as nullptr. The pointers hold until fieldsChanged clears
// the list.
data::Field *TKivDrawConditions::fieldForScript(const QString &name)
{
    data::DataSet *set = dataSet();
    if (!set)
        return nullptr;
    for (const auto &[known, field] : m_fieldNames)
        if (known == name)
            return field;
    data::Field *field = set->FindField(name.trimmed());
    if (!field) {
        for (const TKivColumnDesc &column : m_grid->Columns())
            if (column.TitleCaption.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                field = set->FindField(column.FieldName);
                break;
            }
    }
    m_fieldNames.emplace_back(name, field);
    return field;
}

// The same row number may hold other data by the next painting, so results must not carry over
// from one to the next.
void TKivDrawConditions::startPaint()
{
    m_cachedRow = -1;
}

void TKivDrawConditions::fieldsChanged()
{
    m_fieldNames.clear();
    m_cachedRow = -1;
    // Makes existing bindings fall back to a lookup by name, so a field pointer from before the
    // change is not used. The loop below reaches the shared functions, so call sites of other
    // grids' rules bind again as well, at the cost of a lookup.
    ++m_fieldsGeneration;
    // The rules' call sites bind their names again on their next run.
    for (const char *utf8 : FieldFunctionNames)
        if (script::TIdentVar *function = ConditionIdents().IdentTab().find(bytes(utf8)))
            function->asFunc()->invalidateBindings();
}

// Returns the first matching rule or nullptr. Cache entries are -1 for not evaluated, 0 for no
// match and 1 for a match. With 0, 1, -1 cached for three rules, the next cell of the row gets the
// second rule without running a script, and the third is still not evaluated.
TKivDrawCondition *TKivDrawConditions::FindMatching(int row)
{
    if (row != m_cachedRow) {
        m_cachedRow = row;
        m_cached.assign(m_items.size(), -1);
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        TKivDrawCondition &rule = *m_items[i];
        // The title differs from column to column, so a rule that reads it has to run again for
        // each cell, while the others give one answer for the whole row.
        const bool cacheable = !m_explaining && rule.m_compiled && !rule.m_readsTitle;
        if (cacheable && m_cached[i] >= 0) {
            if (m_cached[i] == 1)
                return &rule;
            continue;
        }
        bool match = false;
        try {
            match = rule.Evaluate(row);
        } catch (const std::exception &error) {
            // an erroneous rule simply never matches; painting goes on
            qCDebug(lcConditions) << "condition" << rule.m_condition << "failed:" << error.what();
            match = false;
        }
        // m_readsTitle is tested again because Evaluate may just have compiled the rule and so
        // settled the flag.
        if (!m_explaining && !rule.m_readsTitle && i < m_cached.size())
            m_cached[i] = match ? 1 : 0;
        if (match)
            return &rule;
    }
    return nullptr;
}

// Returns false and leaves the caller's font and colours alone when no rule matches. A matching
// rule replaces only the parts for which it does not ask for the default.
bool TKivDrawConditions::ApplyTo(QFont &font, QColor &textColor, QColor &color, int row, const QString &title)
{
    if (m_items.empty())
        return false;
    // Stored before the search, since a condition may read the title while it runs.
    m_title = title;
    TKivDrawCondition *rule = FindMatching(row);
    if (!rule)
        return false;
    if (!rule->m_defaultFont) {
        font = rule->m_font;
        textColor = rule->m_fontColor;
    }
    if (!rule->m_defaultBackground)
        color = rule->m_background;
    // The rule's own size is not used: a 14 point rule font in a 9 point grid is drawn at 9. Qt
    // reports -1 for a font sized in pixels, and 8 is taken then.
    const int size = m_grid ? m_grid->font().pointSize() : 8;
    font.setPointSize(size > 0 ? size : 8);
    return true;
}

void TKivDrawConditions::Explain(const QString &title)
{
    data::DataSet *set = dataSet();
    // Turns the cache off for this search, so each rule up to the match is evaluated afresh for
    // the current row.
    m_explaining = true;
    m_explainedTitle = title;
    m_cachedRow = -1;
    TKivDrawCondition *rule = nullptr;
    try {
        rule = FindMatching(set ? set->currentRow() : -1);
    } catch (...) {
        // FindMatching lets exceptions not derived from std::exception through; without this
        // reset, painting would go on uncached as if still explaining.
        m_explaining = false;
        m_cachedRow = -1;
        throw;
    }
    m_explaining = false;
    m_cachedRow = -1;
    // Stands if no rule matches. A matching rule shows its comment, or a note that there is no
    // explanation if the comment is empty.
    QString text = QStringLiteral("Обычная раскраска");
    if (rule)
        text = rule->m_comment.isEmpty() ? QStringLiteral("Нет пояснения") : rule->m_comment;
    ui::DialogService::instance().ShowMessage(text);
}

} // namespace controls
