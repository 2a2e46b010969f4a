#include "db/ComandoPreparado.h"

#include "db/CapturaSql.h"
#include "db/ErroBD.h"
#include "db/ExecucaoOdbc.h"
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

ComandoPreparado::ComandoPreparado(Ligacao &ligacao, const QString &sql, Devolve devolve,
                                   const std::source_location &origem)
    : ligacao_(&ligacao)
{
    sql_ = CapturaSql::Trata(devolve == Devolve::Identidade ? sql + ligacao.dialecto().DevolveIdentidade() : sql,
                             origem);
    escrita_ = Ligacao::EhEscrita(sql_);
    QSqlDatabase db = ligacao.BaseEscrita();
    if (ligacao.EhEmbebida()) {
        const QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            sqlite_ = *static_cast<sqlite3 *const *>(h.data());
    }
    if (sqlite_) {
        const QByteArray texto = sql_.toUtf8();
        if (sqlite3_prepare_v2(sqlite_, texto.constData(), static_cast<int>(texto.size()), &instrucao_, nullptr) != SQLITE_OK) {
            const ErroBD erro(sqlite3_errcode(sqlite_), QString::fromUtf8(sqlite3_errmsg(sqlite_)));
            sqlite3_finalize(instrucao_);
            throw erro;
        }
    } else {
        consulta_ = std::make_unique<QSqlQuery>(db);
        if (!ligacao.Prepara(*consulta_, sql_))
            ligacao.LancaErro(consulta_->lastError(), sql_);
    }
    ligacao.comandos_.insert(this);
}

ComandoPreparado::~ComandoPreparado()
{
    EnviaSemErro();
    if (ligacao_)
        ligacao_->comandos_.remove(this);
    Liberta();
}

void ComandoPreparado::EnviaSemErro()
{
    try {
        EnviaLinhas();
    } catch (const ErroBD &) {
        // The way out of an error: that error is the one reported.
    }
}

void ComandoPreparado::Liberta()
{
    if (!pendentes_.empty() && ligacao_)
        EnviaSemErro();
    pendentes_.clear();
    if (instrucao_)
        sqlite3_finalize(instrucao_);
    instrucao_ = nullptr;
    sqlite_ = nullptr;
    consulta_.reset();
    ligacao_ = nullptr;
}

void ComandoPreparado::VerificaAberto() const
{
    if (!ligacao_)
        throw ErroBD(ErrosBD::LigacaoFechada, QStringLiteral("Operation is not allowed when the object is closed."));
    ligacao_->BaseEscrita();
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

void ComandoPreparado::ExecutaQt(const std::vector<QVariant> &parametros)
{
    if (!consulta_) {
        consulta_ = std::make_unique<QSqlQuery>(ligacao_->BaseEscrita());
        if (!ligacao_->Prepara(*consulta_, sql_))
            ligacao_->LancaErro(consulta_->lastError(), sql_);
    }
    if (!ligacao_->ExecutaPreparada(*consulta_, QVariantList(parametros.begin(), parametros.end())))
        ligacao_->LancaErro(consulta_->lastError(), sql_);
}

void ComandoPreparado::Executa(const std::vector<QVariant> &parametros)
{
    VerificaAberto();
    ligacao_->PreparaGrupo(escrita_);
    if (!(instrucao_ && ExecutaSqlite(parametros)))
        ExecutaQt(parametros);
    ligacao_->NotaEscrita();
}

QVariant ComandoPreparado::ExecutaDevolveIdentidade(const std::vector<QVariant> &parametros)
{
    VerificaAberto();
    ligacao_->PreparaGrupo(escrita_);
    QVariant id;
    if (sqlite_) {
        if (!(instrucao_ && ExecutaSqlite(parametros)))
            ExecutaQt(parametros);
        id = QVariant(static_cast<qlonglong>(sqlite3_last_insert_rowid(sqlite_)));
    } else {
        ExecutaQt(parametros);
        // Past the insert's row count to the identity's result; the cursor is
        // closed at once, so that the connection is free for the next statement.
        while (!consulta_->isSelect() && consulta_->nextResult()) {
        }
        if (consulta_->isSelect() && consulta_->next())
            id = consulta_->value(0);
        consulta_->finish();
    }
    ligacao_->NotaEscrita();
    return id.isNull() ? QVariant() : id;
}

void ComandoPreparado::AdicionaLinha(const std::vector<QVariant> &parametros)
{
    VerificaAberto();
    if (ligacao_->EhEmbebida()) {
        Executa(parametros);
        return;
    }
    pendentes_.push_back(parametros);
    if (pendentes_.size() >= LinhasPorLote)
        EnviaLinhas();
}

void ComandoPreparado::EnviaLinhas()
{
    if (pendentes_.empty())
        return;
    const std::vector<std::vector<QVariant>> linhas = std::exchange(pendentes_, {});
    VerificaAberto();
    ligacao_->PreparaGrupo(escrita_);
    if (linhas.size() > 1 && consulta_) {
        QSqlDatabase db = ligacao_->BaseEscrita();
        const bool propria = !ligacao_->EmTransaccao();
        if (propria && !db.transaction())
            ligacao_->LancaErro(db.lastError(), sql_);
        ExecucaoOdbc::ErroOdbc erro;
        const ExecucaoOdbc::Lote r = ExecucaoOdbc::ExecutaLote(*consulta_, linhas, ligacao_->Pagina(), erro);
        if (r == ExecucaoOdbc::Lote::Feito) {
            if (propria && !db.commit())
                ligacao_->LancaErro(db.lastError(), sql_);
            ligacao_->NotaEscrita();
            return;
        }
        if (propria)
            db.rollback();
        else if (r == ExecucaoOdbc::Lote::Falhou)
            throw ErroBD(erro.numero, erro.texto); // the caller's unit fails whole
    }
    // One by one: each row before a failing one is written, and the failing
    // one's error is the command's.
    for (const auto &l : linhas)
        Executa(l);
}
