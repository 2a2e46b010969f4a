#include "db/ComandoPreparado.h"

#include "db/CapturaSql.h"
#include "db/ErroBD.h"
#include "db/TextosErroBD.h"
#include "db/ExecucaoOdbc.h"
#include "db/Ligacao.h"
#include "db/LinhasLidas.h"
#include "db/ValorBD.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Values that SQLite's own binding takes exactly as Qt's would.
bool TipoDirecto(const QVariant &v)
{
    if (v.isNull() || DecimalBD::De(v))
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

QVariant ValorSqlite(sqlite3_stmt *instrucao, int coluna)
{
    switch (sqlite3_column_type(instrucao, coluna)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(instrucao, coluna)));
    case SQLITE_FLOAT:
        return ValorDaBD(QVariant(sqlite3_column_double(instrucao, coluna)));
    case SQLITE_TEXT: {
        const void *texto = sqlite3_column_text16(instrucao, coluna);
        const int bytes = sqlite3_column_bytes16(instrucao, coluna);
        return QVariant(QString(static_cast<const QChar *>(texto), bytes / static_cast<int>(sizeof(QChar))));
    }
    case SQLITE_BLOB: {
        const void *dados = sqlite3_column_blob(instrucao, coluna);
        return QVariant(QByteArray(static_cast<const char *>(dados), sqlite3_column_bytes(instrucao, coluna)));
    }
    default:
        return QVariant();
    }
}

} // namespace

ComandoPreparado::ComandoPreparado(Ligacao &ligacao, const QString &sql, Devolve devolve,
                                   const std::source_location &origem)
    : ligacao_(&ligacao)
{
    texto_ = CapturaSql::Prepara(devolve == Devolve::Identidade ? sql + ligacao.dialecto().DevolveIdentidade() : sql,
                                 origem);
    escrita_ = Ligacao::EhEscrita(texto_.actual);
    QSqlDatabase db = ligacao.BaseEscrita();
    if (ligacao.EhEmbebida()) {
        const QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            sqlite_ = *static_cast<sqlite3 *const *>(h.data());
    }
    if (sqlite_) {
        const QByteArray texto = texto_.actual.toUtf8();
        if (sqlite3_prepare_v2(sqlite_, texto.constData(), static_cast<int>(texto.size()), &instrucao_, nullptr) != SQLITE_OK) {
            const ErroBD erro = ligacao.Erro(sqlite3_errcode(sqlite_), QString::fromUtf8(sqlite3_errmsg(sqlite_)));
            sqlite3_finalize(instrucao_);
            throw erro;
        }
    } else {
        PreparaQt();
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
        throw ErroBD(ErrosBD::LigacaoFechada, TextoObjectoFechado());
    ligacao_->BaseEscrita();
    Ligacao::VerificaQueda();
}

bool ComandoPreparado::LigaSqlite(const std::vector<QVariant> &parametros)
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
        } else if (const DecimalBD *d = DecimalBD::De(v)) {
            rc = sqlite3_bind_double(instrucao_, n, d->ParaDouble());
        } else {
            rc = sqlite3_bind_int64(instrucao_, n, v.toLongLong());
        }
        if (rc != SQLITE_OK)
            ligacao_->LancaErro(ligacao_->Erro(rc, QString::fromUtf8(sqlite3_errmsg(sqlite_))));
    }
    return true;
}

bool ComandoPreparado::ExecutaSqlite(const std::vector<QVariant> &parametros)
{
    if (!LigaSqlite(parametros))
        return false;
    ligacao_->AntesDeEnviar(texto_, true);
    const int rc = sqlite3_step(instrucao_);
    // Reset at once: the values bound are the caller's, and a statement left
    // running would hold the group's commit.
    sqlite3_reset(instrucao_);
    sqlite3_clear_bindings(instrucao_);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    ligacao_->DepoisDeEnviar(texto_, true, ok ? 0 : rc);
    if (!ok) {
        // Reset above: nothing of the statement is left pending.
        ligacao_->ResultadosFechados();
        ligacao_->LancaErro(ligacao_->Erro(rc, QString::fromUtf8(sqlite3_errmsg(sqlite_))));
    }
    return true;
}

void ComandoPreparado::PreparaQt()
{
    if (consulta_)
        return;
    consulta_ = std::make_unique<QSqlQuery>(ligacao_->BaseEscrita());
    consulta_->setForwardOnly(true);
    if (!ligacao_->Prepara(*consulta_, texto_.actual))
        ligacao_->LancaErro(ligacao_->ErroDaConsulta(*consulta_));
}

void ComandoPreparado::ExecutaQt(const std::vector<QVariant> &parametros)
{
    PreparaQt();
    if (const auto erro = ligacao_->EnviaPreparada(*consulta_, texto_, QVariantList(parametros.begin(), parametros.end()))) {
        // A refused insert's batch goes on to the identity's select: its
        // result set is discarded before the error asks the server anything.
        ligacao_->Descarta(*consulta_);
        ligacao_->LancaErro(*erro);
    }
}

int ComandoPreparado::Executa(const std::vector<QVariant> &parametros)
{
    VerificaAberto();
    ligacao_->PreparaGrupo(escrita_);
    int linhas;
    if (instrucao_ && ExecutaSqlite(parametros)) {
        linhas = sqlite3_changes(sqlite_);
    } else {
        ExecutaQt(parametros);
        linhas = consulta_->numRowsAffected();
        consulta_->finish();
    }
    ligacao_->ResultadosFechados();
    ligacao_->NotaEscrita();
    return linhas;
}

std::vector<std::vector<QVariant>> ComandoPreparado::Consulta(const std::vector<QVariant> &parametros)
{
    VerificaAberto();
    std::vector<std::vector<QVariant>> linhas;
    if (instrucao_ && LigaSqlite(parametros)) {
        ligacao_->AntesDeEnviar(texto_, true);
        const int colunas = sqlite3_column_count(instrucao_);
        int rc;
        while ((rc = sqlite3_step(instrucao_)) == SQLITE_ROW) {
            std::vector<QVariant> linha(static_cast<std::size_t>(colunas));
            for (int c = 0; c < colunas; ++c)
                linha[static_cast<std::size_t>(c)] = ValorSqlite(instrucao_, c);
            linhas.push_back(std::move(linha));
            LinhasLidas::Conta();
        }
        sqlite3_reset(instrucao_);
        sqlite3_clear_bindings(instrucao_);
        ligacao_->DepoisDeEnviar(texto_, true, rc == SQLITE_DONE ? 0 : rc);
        ligacao_->ResultadosFechados();
        if (rc != SQLITE_DONE)
            ligacao_->LancaErro(ligacao_->Erro(rc, QString::fromUtf8(sqlite3_errmsg(sqlite_))));
        return linhas;
    }
    PreparaQt();
    // A lock met while the rows come is waited for there, the query run again.
    return ligacao_->LeTudo(*consulta_, texto_, QVariantList(parametros.begin(), parametros.end())).linhas;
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
    ligacao_->ResultadosFechados();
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
    if (linhas.size() > 1 && consulta_ && EnviaLote(linhas))
        return;
    // One by one: each row before a failing one is written, each waits for a
    // lock as any statement does, and the failing one's error is the command's.
    for (const auto &l : linhas)
        Executa(l);
}

bool ComandoPreparado::EnviaLote(const std::vector<std::vector<QVariant>> &linhas)
{
    // Each array a unit of its own, inside the caller's unit or transaction
    // too: an array that fails (a value refused, a lock met half way, after
    // the rows before it were written) is undone alone, and its rows go again
    // one by one. What the caller's unit wrote before it stays as it was.
    ligacao_->IniciaUnidade();
    const int unidade = ligacao_->unidades_;
    try {
        ligacao_->AntesDeEnviar(texto_, true);
        // Where the tests' model of SQL Server fails a row of the array, the
        // engine writes the rows before it, as the server would.
        const auto doServidor = CapturaSql::Lote(ligacao_->Sessao(), linhas.size());
        const std::size_t enviadas = doServidor ? std::min(doServidor->linha, linhas.size()) : linhas.size();
        ExecucaoOdbc::ErroOdbc erroOdbc;
        ExecucaoOdbc::Lote r = ExecucaoOdbc::Lote::Feito;
        if (enviadas == linhas.size())
            r = ExecucaoOdbc::ExecutaLote(*consulta_, linhas, ligacao_->Pagina(), erroOdbc);
        else if (enviadas > 0)
            r = ExecucaoOdbc::ExecutaLote(*consulta_, {linhas.begin(), linhas.begin() + static_cast<std::ptrdiff_t>(enviadas)},
                                          ligacao_->Pagina(), erroOdbc);
        std::optional<ErroBD> erro;
        if (r == ExecucaoOdbc::Lote::Falhou)
            erro = ligacao_->Erro(erroOdbc.numero ? erroOdbc.numero : ErrosBD::Generico, erroOdbc.texto);
        else if (r == ExecucaoOdbc::Lote::Feito && doServidor)
            erro = ligacao_->ErroDoServidor(doServidor->erro.Numero(), doServidor->erro.Descricao());
        ligacao_->DepoisDeEnviar(texto_, true, erro ? erro->Numero() : 0);
        if (!erro && r == ExecucaoOdbc::Lote::Feito) {
            ligacao_->ConfirmaUnidade();
            ligacao_->NotaEscrita(static_cast<int>(linhas.size()));
            return true;
        }
        // A transaction the server lost with the array is the command's end.
        if (erro) {
            ligacao_->VerificaTransaccaoAposErro(*erro);
            ligacao_->VerificaGrupo();
        }
        ligacao_->AnulaUnidade();
        return false;
    } catch (const ErroBD &) {
        if (ligacao_->unidades_ == unidade) {
            try {
                ligacao_->AnulaUnidade();
            } catch (const ErroBD &) {
                // The first error is the one reported.
            }
        }
        throw;
    }
}
