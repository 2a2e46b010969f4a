/*
 * Turns T-SQL batch text into Classe records and runs them through Sessao, which models one
 * session's transaction state: @@TRANCOUNT, doom, savepoints, implicit mode, XACT_ABORT and a
 * pending result set. Palavras splits the text into words, skipping comments and keeping quoted
 * texts and delimited names whole; Classifica builds on those words, and its Classe goes to
 * Sessao::Instrucao. A failure reported afterwards through Falhou or FalhouNaBusca is scoped by
 * AlcanceDoErro inside FicaNaInstrucao, which decides how much state to undo. Executa turns each
 * ODBC transaction call into the statements the chosen driver would send. Every refusal comes back
 * as an Erro carrying SQL Server's number and text.
 */
#include "support/ModeloSqlServer.h"

#include <QStringList>

#include <algorithm>

namespace ModeloSqlServer {

namespace {

// Characters that continue a bare word, so @@TRANCOUNT, #temp and names containing $ each stay a
// single word.
bool LetraDePalavra(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#')
           || c == QLatin1Char('$');
}

// The words of a statement as written, outside comments; a text or a
// delimited name is a word of its own.
// With `separadores`, each ';' is a word too.
QStringList Palavras(const QString &sql, bool separadores = false)
{
    QStringList r;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // With separadores the ';' is emitted, so ResultadosDoLote can split a batch into
        // statements; without it, ';' is dropped like whitespace.
        if (c == QLatin1Char(';') && separadores) {
            r << QString(c);
            ++i;
        } else if (c.isSpace() || c == QLatin1Char(';')) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // A line comment runs up to the newline, which the whitespace branch then skips.
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype f = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = f < 0 ? n : f + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            // A doubled closer ('' inside a text, ]] inside a name) is an escape: the loop steps
            // over both characters and stops only at a lone closer, so 'it''s' becomes one word.
            const QChar fim = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n && !(sql.at(j) == fim && !(j + 1 < n && sql.at(j + 1) == fim)))
                j += sql.at(j) == fim ? 2 : 1;
            // The min keeps an unterminated text inside the string. For "'ab": n=3, so j ends at
            // 3, min(3,2)=2, and mid(0,3) gives "'ab"; i then becomes 4 and the loop ends.
            r << sql.mid(i, std::min(j, n - 1) - i + 1);
            i = j + 1;
        } else if (LetraDePalavra(c)) {
            qsizetype j = i;
            while (j < n && LetraDePalavra(sql.at(j)))
                ++j;
            r << sql.mid(i, j - i);
            i = j;
        } else {
            // Any other character is a one-character word; DevolveResultados relies on '='
            // standing alone.
            r << QString(c);
            ++i;
        }
    }
    return r;
}

bool EhTran(const QString &p)
{
    // Only the upper-case forms match, so callers pass words already upper-cased.
    return p == QLatin1String("TRAN") || p == QLatin1String("TRANSACTION");
}

Erro Sintaxe(const QString &perto)
{
    // 102, with the offending word as it was written.
    return {102, QStringLiteral("Incorrect syntax near '%1'.").arg(perto)};
}

Erro Condenada()
{
    return {3930, QStringLiteral("The current transaction cannot be committed and cannot support operations that "
                                 "write to the log file. Roll back the transaction.")};
}

} // namespace

const char *NomeDriver(Driver driver)
{
    // Any driver other than Microsoft is named FreeTDS.
    return driver == Driver::Microsoft ? "Microsoft" : "FreeTDS";
}

std::optional<Chamada> ChamadaDeNome(const QString &nome)
{
    // Matches against NomeChamada's own names, so the two stay in step; an unknown or differently
    // cased name gives nullopt.
    for (Chamada c : {Chamada::AutocommitDesligado, Chamada::AutocommitLigado, Chamada::Confirma, Chamada::Anula})
        if (nome == QLatin1String(NomeChamada(c)))
            return c;
    return std::nullopt;
}

const char *NomeChamada(Chamada chamada)
{
    switch (chamada) {
    case Chamada::AutocommitDesligado: return "autocommit-off";
    case Chamada::AutocommitLigado: return "autocommit-on";
    case Chamada::Confirma: return "commit";
    case Chamada::Anula: return "rollback";
    }
    return "";
}

Erro ErroVitima()
{
    // 1205 maps to Alcance::Vitima in AlcanceDoErro.
    return {1205, QStringLiteral("Transaction (Process ID 53) was deadlocked on lock resources with another process "
                                 "and has been chosen as the deadlock victim. Rerun the transaction.")};
}

Erro ErroGrave(const QString &base)
{
    // 9002 maps to Alcance::Condena, so this error dooms the transaction instead of rolling it
    // back at once.
    return {9002, QStringLiteral("The transaction log for database '%1' is full due to 'LOG_BACKUP'.").arg(base)};
}

Erro ErroConversao(const QString &valor)
{
    return {245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.").arg(valor)};
}

Erro ErroBloqueio()
{
    // 1222 falls to Alcance::Instrucao: only the statement fails, and the transaction is
    // untouched.
    return {1222, QStringLiteral("Lock request time out period exceeded.")};
}

Erro ErroSnapshotDesligado(const QString &base)
{
    return {3952, QStringLiteral("Snapshot isolation transaction failed accessing database '%1' because snapshot "
                                 "isolation is not allowed in this database. Use ALTER DATABASE to allow snapshot "
                                 "isolation.")
                      .arg(base)};
}

Erro ErroAutocommitOcupada(Driver driver)
{
    // Microsoft's driver gives the same busy error as for a statement; both drivers use native 0,
    // which never triggers XACT_ABORT's batch abort in FicaNaInstrucao.
    if (driver == Driver::Microsoft)
        return ErroOcupada(driver);
    return {0, QStringLiteral("[FreeTDS][SQL Server]Could not change transaction status")};
}

Erro ErroOcupada(Driver driver)
{
    if (driver == Driver::Microsoft)
        return {0, QStringLiteral("[Microsoft][ODBC Driver 17 for SQL Server]Connection is busy with results for "
                                  "another command")};
    return {0, QStringLiteral("[FreeTDS][SQL Server]Invalid cursor state")};
}

Alcance AlcanceDoErro(long numero)
{
    // Any number not listed, 0 included, falls to Alcance::Instrucao.
    switch (numero) {
    case 1205:
        return Alcance::Vitima;
    case 9002:
        return Alcance::Condena;
    case 241: // a date from text
    case 245: // a text to int
    case 8114: // a type to another
        return Alcance::Lote;
    default:
        return Alcance::Instrucao;
    }
}

namespace {

// Whether a statement of a batch, by its words from the first, returns a result set.
bool DevolveResultados(const QStringList &p, qsizetype inicio, qsizetype fim)
{
    // An empty statement, from ";;" or a trailing ';', returns nothing.
    if (inicio >= fim)
        return false;
    const QString &primeira = p.at(inicio);
    // The words arrive already upper-cased from ResultadosDoLote.
    if (primeira != QLatin1String("SELECT") && primeira != QLatin1String("WITH"))
        return false;
    // SELECT ... INTO writes a table; SELECT @v = ... sets variables.
    for (qsizetype i = inicio; i < fim; ++i)
        if (p.at(i) == QLatin1String("INTO"))
            return false;
    // "SELECT @n = COUNT(*) FROM t" sets a variable and returns no rows; "SELECT @@TRANCOUNT" has
    // no '=' as its third word, so it still returns a result set.
    return !(inicio + 2 < fim && p.at(inicio + 1).startsWith(QLatin1Char('@')) && p.at(inicio + 2) == QLatin1String("="));
}

// The result sets of a batch: whether any statement returns one, and whether
// one after the first does (it still comes when the first fails alone).
void ResultadosDoLote(const QString &sql, Classe &c)
{
    QStringList p;
    for (const QString &w : Palavras(sql, true))
        p << w.toUpper();
    qsizetype inicio = 0;
    bool primeira = true;
    // The loop goes one past the end, so the last statement is tested even without a closing ';'.
    for (qsizetype i = 0; i <= p.size(); ++i) {
        if (i < p.size() && p.at(i) != QLatin1String(";"))
            continue;
        if (DevolveResultados(p, inicio, i)) {
            c.resultados = true;
            if (!primeira)
                c.resultadosAposErro = true;
        }
        // An empty leading statement does not count as the first. For "UPDATE t SET a=1; SELECT *
        // FROM t", both resultados and resultadosAposErro end up true.
        if (i > inicio)
            primeira = false;
        inicio = i + 1;
    }
}

} // namespace

// What the batch's first statement is to the transaction rules.
static Classe ClassificaPrimeira(const QString &sql)
{
    using T = Classe::Tipo;
    // Without separadores the ';' is dropped, so the FROM and INTO searches below see every word
    // of the batch, not only its first statement.
    const QStringList escritas = Palavras(sql);
    Classe c;
    // Empty or comment-only text stays Outra with no flags set.
    if (escritas.isEmpty())
        return c;
    // Keywords in any case; names as written (a transaction's name is case-sensitive).
    QStringList p;
    for (const QString &w : escritas)
        p << w.toUpper();
    // Out-of-range positions give an empty string, so a short statement simply fails the
    // comparisons.
    auto palavra = [&p](qsizetype i) { return i < p.size() ? p.at(i) : QString(); };
    auto nome = [&escritas](qsizetype i) { return i < escritas.size() ? escritas.at(i) : QString(); };
    const QString primeira = p.first();

    if (primeira == QLatin1String("BEGIN")) {
        qsizetype i = 1;
        if (palavra(i) == QLatin1String("DISTRIBUTED"))
            ++i;
        if (EhTran(palavra(i))) {
            c.tipo = T::Inicia;
            // "BEGIN TRAN t1" gives the name "t1"; "BEGIN TRAN WITH MARK" and a bare "BEGIN
            // TRANSACTION" give none.
            c.nome = nome(i + 1);
            if (palavra(i + 1) == QLatin1String("WITH"))
                c.nome.clear();
            // Because abre is set, implicit mode at level 0 first raises nivel_ to 1 in Instrucao,
            // and Inicia then makes it 2.
            c.abre = true;
            c.escreve = true;
        } else if (palavra(1).isEmpty() || palavra(1) == QLatin1String("DEFERRED")
                   || palavra(1) == QLatin1String("IMMEDIATE") || palavra(1) == QLatin1String("EXCLUSIVE")) {
            // SQLite's way of beginning a transaction; T-SQL's BEGIN opens a block.
            c.tipo = T::Recusada;
            // A lone "BEGIN" names itself in the error, and "BEGIN IMMEDIATE" names IMMEDIATE; any
            // other BEGIN (a block, TRY) stays Outra.
            c.recusa = Sintaxe(palavra(1).isEmpty() ? nome(0) : nome(1));
        }
        return c;
    }
    if (primeira == QLatin1String("COMMIT") || primeira == QLatin1String("ROLLBACK")) {
        const bool confirma = primeira == QLatin1String("COMMIT");
        const QString segunda = palavra(1);
        // For example, ROLLBACK TO sp gives 102 near 'TO'.
        if (!segunda.isEmpty() && !EhTran(segunda) && segunda != QLatin1String("WORK")) {
            c.tipo = T::Recusada; // ROLLBACK TO SAVEPOINT, SQLite's
            c.recusa = Sintaxe(nome(1));
            return c;
        }
        c.nome = EhTran(segunda) ? nome(2) : QString();
        // ROLLBACK, ROLLBACK WORK and a bare ROLLBACK TRAN roll back everything; only a named one
        // becomes AnulaAte. COMMIT drops its name, since Confirma removes one level whatever the
        // name.
        c.tipo = confirma ? T::Confirma : (c.nome.isEmpty() ? T::Anula : T::AnulaAte);
        if (confirma)
            c.nome.clear();
        // A rollback is not marked as a write, so a doomed transaction lets it through; a COMMIT
        // there is refused with 3930 before Confirma runs.
        c.escreve = confirma;
        return c;
    }
    if (primeira == QLatin1String("SAVE")) {
        // SAVE needs both TRAN/TRANSACTION and a name.
        if (!EhTran(palavra(1)) || palavra(2).isEmpty()) {
            c.tipo = T::Recusada;
            c.recusa = Sintaxe(palavra(1).isEmpty() ? nome(0) : nome(1));
            return c;
        }
        c.tipo = T::Salva;
        c.nome = nome(2);
        c.escreve = true;
        return c;
    }
    if (primeira == QLatin1String("END")) {
        c.tipo = T::Recusada; // SQLite's COMMIT
        c.recusa = Sintaxe(nome(0));
        return c;
    }
    if (primeira == QLatin1String("SAVEPOINT") || primeira == QLatin1String("RELEASE")) {
        // A batch that starts with a name is a call of the procedure of that name.
        c.tipo = T::Recusada;
        c.recusa = {2812, QStringLiteral("Could not find stored procedure '%1'.").arg(nome(0))};
        return c;
    }
    if (primeira == QLatin1String("SET")) {
        // Any word other than ON turns implicit mode off. Other SET statements stay Outra;
        // XACT_ABORT is read from the whole batch by XactAbortDoLote.
        if (palavra(1) == QLatin1String("IMPLICIT_TRANSACTIONS")) {
            c.tipo = T::Implicitas;
            c.ligaImplicitas = palavra(2) == QLatin1String("ON");
        }
        return c;
    }
    // This is tested before the abrem list, so CREATE or DROP DATABASE never opens a transaction.
    if ((primeira == QLatin1String("CREATE") || primeira == QLatin1String("ALTER") || primeira == QLatin1String("DROP"))
        && palavra(1) == QLatin1String("DATABASE")) {
        c.tipo = T::BaseDados;
        c.nome = primeira + QLatin1String(" DATABASE");
        return c;
    }
    static const QStringList abrem = {QStringLiteral("CREATE"), QStringLiteral("DELETE"), QStringLiteral("DROP"),
                                      QStringLiteral("FETCH"), QStringLiteral("GRANT"), QStringLiteral("INSERT"),
                                      QStringLiteral("MERGE"), QStringLiteral("OPEN"), QStringLiteral("REVOKE"),
                                      QStringLiteral("TRUNCATE"), QStringLiteral("UPDATE")};
    if (abrem.contains(primeira) || (primeira == QLatin1String("ALTER") && palavra(1) == QLatin1String("TABLE"))) {
        c.abre = true;
        // FETCH and OPEN open a transaction in implicit mode but do not count as writes.
        c.escreve = primeira != QLatin1String("FETCH") && primeira != QLatin1String("OPEN");
        return c;
    }
    // Any other ALTER writes to the log but opens nothing.
    if (primeira == QLatin1String("ALTER")) {
        c.escreve = true;
        return c;
    }
    if (primeira == QLatin1String("SELECT") || primeira == QLatin1String("WITH")) {
        // A SELECT that reads no table (SELECT @@TRANCOUNT) opens nothing.
        c.abre = p.contains(QStringLiteral("FROM"));
        c.escreve = p.contains(QStringLiteral("INTO"));
        return c;
    }
    // Anything else (EXEC, DECLARE, IF, ...) stays Outra with no flags set.
    return c;
}

// The last SET XACT_ABORT of a batch, wherever it stands in it.
static std::optional<bool> XactAbortDoLote(const QString &sql)
{
    std::optional<bool> r;
    QStringList p;
    for (const QString &w : Palavras(sql))
        p << w.toUpper();
    // The last matching SET wins: "SET XACT_ABORT ON; ...; SET XACT_ABORT OFF" gives false, and a
    // third word other than ON or OFF is ignored.
    for (qsizetype i = 0; i + 2 < p.size(); ++i)
        if (p.at(i) == QLatin1String("SET") && p.at(i + 1) == QLatin1String("XACT_ABORT")
            && (p.at(i + 2) == QLatin1String("ON") || p.at(i + 2) == QLatin1String("OFF")))
            r = p.at(i + 2) == QLatin1String("ON");
    return r;
}

Classe Classifica(const QString &sql)
{
    // The type comes from the first statement; result sets and XACT_ABORT come from the whole
    // batch.
    Classe c = ClassificaPrimeira(sql);
    ResultadosDoLote(sql, c);
    c.xactAbort = XactAbortDoLote(sql);
    return c;
}

int Sessao::Estado() const
{
    if (nivel_ == 0)
        return 0;
    return condenada_ ? -1 : 1;
}

void Sessao::AnulaTudo()
{
    // Only what belongs to the transaction is reset; autocommit_, implicitas_, xactAbort_ and
    // pendentes_ survive.
    nivel_ = 0;
    condenada_ = false;
    escreveu_ = false;
    salvaguardas_.clear();
    nomeTransaccao_.clear();
}

std::optional<Erro> Sessao::Confirma()
{
    if (nivel_ == 0)
        return Erro{3902, QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")};
    // A doomed transaction keeps its level and can only be rolled back.
    if (condenada_)
        return Condenada();
    // Only the outermost commit ends the transaction: from level 2 this just drops to 1, and the
    // savepoints and name stay.
    if (--nivel_ == 0)
        AnulaTudo();
    return std::nullopt;
}

std::optional<Erro> Sessao::Instrucao(const Classe &c, bool preparada)
{
    using T = Classe::Tipo;
    // Taken before implicit mode can raise the level, so the name rule and the 266 check compare
    // against the level before this statement.
    const int antes = nivel_;
    std::optional<Erro> erro;
    // The driver sends nothing: the statement never reaches the server.
    if (pendentes_)
        return ErroOcupada(driver_);
    // A refused statement leaves the session untouched, its XACT_ABORT and result flags included.
    if (c.tipo == T::Recusada)
        return c.recusa;
    if (c.tipo == T::BaseDados) {
        if (nivel_ > 0)
            return Erro{226, QStringLiteral("%1 statement not allowed within multi-statement transaction.").arg(c.nome)};
        return std::nullopt;
    }
    if (c.tipo == T::Implicitas) {
        implicitas_ = c.ligaImplicitas;
        return std::nullopt;
    }
    // A doomed transaction still allows reads and rollbacks; every other statement marked as a
    // write gets 3930.
    if (condenada_ && c.escreve && c.tipo != T::Anula && c.tipo != T::AnulaAte)
        return Condenada();
    // In implicit mode, one of these statements begins a transaction first
    // (BEGIN TRANSACTION then opens a second level).
    if (implicitas_ && nivel_ == 0 && c.abre)
        nivel_ = 1;
    switch (c.tipo) {
    case T::Inicia:
        // Only the outermost BEGIN's name is kept; names given to nested BEGINs are ignored.
        if (antes == 0)
            nomeTransaccao_ = c.nome;
        ++nivel_;
        break;
    case T::Confirma:
        erro = Confirma();
        break;
    case T::Anula:
        if (nivel_ == 0)
            return Erro{3903, QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")};
        AnulaTudo();
        break;
    case T::AnulaAte: {
        if (nivel_ == 0)
            return Erro{3903, QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")};
        // The search runs from the newest savepoint, so a repeated name rolls back to the latest
        // one.
        const auto s = std::find(salvaguardas_.rbegin(), salvaguardas_.rend(), c.nome);
        if (s != salvaguardas_.rend()) {
            if (condenada_)
                return Erro{3931, QStringLiteral("The current transaction cannot be committed and cannot be rolled back "
                                                 "to a savepoint. Roll back the entire transaction.")};
            // The savepoint stays; those made after it go, and @@TRANCOUNT is kept.
            salvaguardas_.erase(s.base(), salvaguardas_.end());
        } else if (!nomeTransaccao_.isEmpty() && c.nome == nomeTransaccao_) {
            // Savepoints are searched first, so a savepoint named like the transaction takes
            // precedence.
            AnulaTudo();
        } else {
            return Erro{6401, QStringLiteral("Cannot roll back %1. No transaction or savepoint of that name was found.")
                                  .arg(c.nome)};
        }
        break;
    }
    case T::Salva:
        if (nivel_ == 0)
            return Erro{628, QStringLiteral("Cannot issue SAVE TRANSACTION when there is no active transaction.")};
        // Duplicate names are allowed and kept in order.
        salvaguardas_.push_back(c.nome);
        break;
    default:
        // Only writes made inside a transaction count, implicit mode's included; Fim reports on
        // this.
        escreveu_ = escreveu_ || (c.escreve && nivel_ > 0);
        break;
    }
    // A failed commit returns before XACT_ABORT and the pending flag are applied.
    if (erro)
        return erro;
    if (c.xactAbort)
        xactAbort_ = *c.xactAbort;
    // Every statement that gets here sets or clears the pending flag. For the 266 check, BEGIN
    // TRAN sent prepared at level 0 leaves nivel_ at 1: the call reports counts 0 and 1, and the
    // level stays 1.
    pendentes_ = c.resultados;
    // A transaction begun or ended inside a procedure call (sp_prepexec) is
    // done, and the call ends with this error.
    if (preparada && (c.tipo == T::Inicia || c.tipo == T::Confirma || c.tipo == T::Anula || c.tipo == T::AnulaAte)
        && nivel_ != antes)
        return Erro{266, QStringLiteral("Transaction count after EXECUTE indicates a mismatching number of BEGIN and "
                                        "COMMIT statements. Previous count = %1, current count = %2.")
                             .arg(antes)
                             .arg(nivel_)};
    return std::nullopt;
}

std::optional<Erro> Sessao::Executa(Chamada chamada)
{
    const bool microsoft = driver_ == Driver::Microsoft;
    // The calls that send a statement (SQLEndTran; autocommit turned over).
    const bool envia = chamada == Chamada::AutocommitDesligado ? autocommit_ : !autocommit_;
    if (chamada == Chamada::Confirma || chamada == Chamada::Anula) {
        // FreeTDS reads a pending result set to its end first; Microsoft's
        // closes the statement's cursor, when it ends a transaction at all.
        if (!microsoft || envia)
            pendentes_ = false;
    } else if (pendentes_ && envia) {
        // Refused before any state changes.
        return ErroAutocommitOcupada(driver_);
    }
    switch (chamada) {
    case Chamada::AutocommitDesligado:
        if (!autocommit_)
            return std::nullopt;
        autocommit_ = false;
        if (microsoft) {
            // Level stays 0 until a statement with abre arrives.
            implicitas_ = true; // SET IMPLICIT_TRANSACTIONS ON
        } else {
            if (condenada_)
                return Condenada();
            ++nivel_; // BEGIN TRANSACTION
        }
        return std::nullopt;
    case Chamada::AutocommitLigado:
        if (autocommit_)
            return std::nullopt;
        autocommit_ = true;
        if (microsoft) {
            implicitas_ = false;
            if (nivel_ > 0)
                return Confirma(); // IF @@TRANCOUNT > 0 COMMIT
        } else if (nivel_ > 0) {
            AnulaTudo(); // IF @@TRANCOUNT > 0 ROLLBACK
        }
        return std::nullopt;
    case Chamada::Confirma:
        if (autocommit_)
            return std::nullopt;
        // With FreeTDS at level 1, this commits to 0 and then begins again at 1; a failed commit
        // begins nothing.
        if (nivel_ > 0)
            if (auto erro = Confirma())
                return erro;
        if (!microsoft)
            ++nivel_; // ... BEGIN TRANSACTION
        return std::nullopt;
    case Chamada::Anula:
        if (autocommit_)
            return std::nullopt;
        // Rolls back every level, nested ones included.
        if (nivel_ > 0)
            AnulaTudo();
        if (!microsoft)
            ++nivel_;
        return std::nullopt;
    }
    return std::nullopt;
}

void Sessao::Vitima()
{
    AnulaTudo();
}

void Sessao::Condena()
{
    // Outside a transaction a severe error leaves nothing doomed.
    if (nivel_ > 0)
        condenada_ = true;
}

void Sessao::FimDoLote()
{
    // Only a doomed transaction is rolled back when the batch ends.
    if (condenada_)
        AnulaTudo();
}

void Sessao::AbortaLote()
{
    // Aborting the batch also drops any pending result set.
    AnulaTudo();
    pendentes_ = false;
}

bool Sessao::FicaNaInstrucao(long numero)
{
    // With XACT_ABORT on, every nonzero number aborts the batch; 0 still goes through
    // AlcanceDoErro and stays with its statement.
    if (xactAbort_ && numero != 0) {
        AbortaLote();
        return false;
    }
    switch (AlcanceDoErro(numero)) {
    case Alcance::Instrucao:
        return true;
    case Alcance::Vitima:
        Vitima();
        break;
    case Alcance::Lote:
        AbortaLote();
        break;
    case Alcance::Condena:
        Condena();
        // Each statement is a batch of its own, so the doomed transaction is rolled back at once:
        // at level 2, a 9002 leaves level 0.
        FimDoLote();
        break;
    }
    // Any error that ends the batch drops the pending result set.
    pendentes_ = false;
    return false;
}

void Sessao::Falhou(const Classe &classe, long numero)
{
    // The rest of the batch ran: a result set after the failing statement still comes.
    if (FicaNaInstrucao(numero))
        pendentes_ = classe.resultadosAposErro;
}

void Sessao::FalhouNaBusca(long numero)
{
    // An error scoped to the statement leaves the pending set as it was.
    FicaNaInstrucao(numero);
}

void Sessao::Adopta(int nivel, int estado)
{
    // A level of zero or below clears everything, savepoints included.
    if (nivel <= 0) {
        AnulaTudo();
        return;
    }
    // Only the level and the doom are taken over; savepoints, name and escreveu_ keep their
    // values. An estado below 0 is XACT_STATE() -1.
    nivel_ = nivel;
    condenada_ = estado < 0;
}

std::optional<Erro> Sessao::Fim() const
{
    // An open transaction that wrote nothing ends silently.
    if (nivel_ == 0 || !escreveu_)
        return std::nullopt;
    return Erro{0, QStringLiteral("the session ended with @@TRANCOUNT %1: SQL Server rolls back what its open "
                                  "transaction wrote")
                       .arg(nivel_)};
}

} // namespace ModeloSqlServer
