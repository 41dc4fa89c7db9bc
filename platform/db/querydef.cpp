/*
 * Keeps a Jet SQL text, its translation and one Parameter per name the translation declares, and
 * runs it on its connection. SetSQL translates once. OpenRecordset, Execute and ReadFirstNumber
 * each gather the parameters' values in declared order and store their outcome in lastError_.
 * After Close every one of them fails as closed.
 */
#include "querydef.h"

#include "connection.h"
#include "recordset.h"

namespace tv {

QueryDef::QueryDef(std::shared_ptr<DbConnection> connection, QString name)
    : connection_(std::move(connection)), name_(std::move(name))
{
}

QueryDef::~QueryDef() = default;

bool QueryDef::IsOpen() const { return connection_ && connection_->IsOpen(); }

DbError QueryDef::SetSQL(const QString& sql)
{
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    const JetSql& t = connection_->Translate(sql);
    translated_ = t;
    sql_ = sql;
    parameters_.clear();
    for (const QString& name : t.parameters) parameters_.push_back({name, Variant()});
    // A syntax error still leaves the text, translation and parameters set; only the error tells.
    lastError_ = t.error.isEmpty() ? DbError{} : MakeDbError(dbErrSyntax, t.error);
    return lastError_;
}

Parameter& QueryDef::Parameters(const QString& name)
{
    for (Parameter& p : parameters_)
        if (!p.Name.isEmpty() && p.Name.compare(name, Qt::CaseInsensitive) == 0) return p;
    lastError_ = MakeDbError(dbErrItemNotFound, name);
    // The scratch copy is reset on each miss, so a value written to an earlier one never shows.
    scratch_ = {name, Variant()};
    return scratch_;
}

Parameter& QueryDef::Parameters(int index)
{
    if (index >= 0 && index < ParameterCount()) return parameters_[size_t(index)];
    lastError_ = MakeDbError(dbErrItemNotFound, QString::number(index));
    scratch_ = {};
    return scratch_;
}

const std::vector<Variant>& QueryDef::values()
{
    values_.resize(parameters_.size());
    for (size_t i = 0; i < parameters_.size(); ++i) values_[i] = parameters_[i].Value;
    return values_;
}

std::shared_ptr<Recordset> QueryDef::OpenRecordset(int type, int options)
{
    if (!IsOpen()) {
        lastError_ = MakeDbError(dbErrObjectClosed);
        return nullptr;
    }
    // The untranslated text is passed, as Recordset::Open translates it itself.
    auto rs = Recordset::Open(connection_, sql_, values(), type, options, &lastError_);
    return rs;
}

DbError QueryDef::Execute()
{
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    return lastError_ = connection_->Run(translated_, values(), &recordsAffected_);
}

DbError QueryDef::ReadFirstNumber(std::optional<qint64>* number)
{
    number->reset();
    if (!IsOpen()) return lastError_ = MakeDbError(dbErrObjectClosed);
    return lastError_ = connection_->ReadFirstNumber(translated_, values(), number);
}

void QueryDef::Close()
{
    connection_.reset();
    parameters_.clear();
}

} // namespace tv
