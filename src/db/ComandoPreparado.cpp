#include "db/ComandoPreparado.h"

#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/ValorBD.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// Values that SQLite's own binding takes exactly as Qt's would.
bool TipoDirecto(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

ComandoPreparado::ComandoPreparado(Ligacao &ligacao, const QString &sql)
    : ligacao_(&ligacao), sql_(sql), escrita_(Ligacao::EhEscrita(sql))
{
    QSqlDatabase db = ligacao.BaseEscrita();
    if (ligacao.EhEmbebida()) {
        const QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            sqlite_ = *static_cast<sqlite3 *const *>(h.data());
    }
    if (sqlite_) {
        const QByteArray texto = sql.toUtf8();
        if (sqlite3_prepare_v2(sqlite_, texto.constData(), static_cast<int>(texto.size()), &instrucao_, nullptr) != SQLITE_OK) {
            const ErroBD erro(sqlite3_errcode(sqlite_), QString::fromUtf8(sqlite3_errmsg(sqlite_)));
            sqlite3_finalize(instrucao_);
            throw erro;
        }
    } else {
        consulta_ = std::make_unique<QSqlQuery>(db);
        if (!consulta_->prepare(sql))
            ligacao.LancaErro(consulta_->lastError(), sql);
    }
    ligacao.comandos_.insert(this);
}

ComandoPreparado::~ComandoPreparado()
{
    if (ligacao_)
        ligacao_->comandos_.remove(this);
    Liberta();
}

void ComandoPreparado::Liberta()
{
    if (instrucao_)
        sqlite3_finalize(instrucao_);
    instrucao_ = nullptr;
    sqlite_ = nullptr;
    consulta_.reset();
    ligacao_ = nullptr;
}

bool ComandoPreparado::ExecutaSqlite(const std::vector<QVariant> &parametros)
{
    for (const QVariant &v : parametros)
        if (!TipoDirecto(v))
            return false;
    sqlite3_reset(instrucao_);
    sqlite3_clear_bindings(instrucao_);
    for (std::size_t i = 0; i < parametros.size(); ++i) {
        const QVariant &v = parametros[i];
        const int n = static_cast<int>(i) + 1;
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(instrucao_, n);
        } else if (v.typeId() == QMetaType::QString) {
            // A null QString is empty text here, as everywhere in the layer.
            const QString *s = static_cast<const QString *>(v.constData());
            const void *texto = s->isNull() ? static_cast<const void *>(u"") : static_cast<const void *>(s->utf16());
            rc = sqlite3_bind_text16(instrucao_, n, texto,
                                     static_cast<int>(s->size() * sizeof(char16_t)), SQLITE_STATIC);
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(instrucao_, n, v.toDouble());
        } else {
            rc = sqlite3_bind_int64(instrucao_, n, v.toLongLong());
        }
        if (rc != SQLITE_OK)
            throw ErroBD(rc, QString::fromUtf8(sqlite3_errmsg(sqlite_)));
    }
    const int rc = sqlite3_step(instrucao_);
    // Reset at once: the values bound are the caller's, and a statement left
    // running would hold the group's commit.
    sqlite3_reset(instrucao_);
    sqlite3_clear_bindings(instrucao_);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw ErroBD(rc, QString::fromUtf8(sqlite3_errmsg(sqlite_)));
    return true;
}

void ComandoPreparado::Executa(const std::vector<QVariant> &parametros)
{
    if (!ligacao_)
        throw ErroBD(ErrosBD::LigacaoFechada, QStringLiteral("Operation is not allowed when the object is closed."));
    ligacao_->BaseEscrita();
    ligacao_->PreparaGrupo(escrita_);
    if (instrucao_ && ExecutaSqlite(parametros)) {
        ligacao_->NotaEscrita();
        return;
    }
    if (!consulta_) {
        consulta_ = std::make_unique<QSqlQuery>(ligacao_->BaseEscrita());
        if (!consulta_->prepare(sql_))
            ligacao_->LancaErro(consulta_->lastError(), sql_);
    }
    for (std::size_t i = 0; i < parametros.size(); ++i)
        consulta_->bindValue(static_cast<int>(i), ValorParaBD(parametros[i]));
    if (!consulta_->exec())
        ligacao_->LancaErro(consulta_->lastError(), sql_);
    ligacao_->NotaEscrita();
}
