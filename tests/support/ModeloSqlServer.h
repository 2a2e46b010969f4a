#pragma once

#include <QString>

#include <optional>
#include <vector>

// SQL Server's rules for the transaction of one session, as its documentation
// states them, for the tests: no SQL Server is reachable here, and SQLite
// (under the tests) opens, nests and loses transactions its own way. The rules
// take each statement as SQL Server receives it and each transaction call of
// the ODBC API as one of the two usual drivers turns it into statements:
// - Microsoft's driver: autocommit off is SET IMPLICIT_TRANSACTIONS ON (only
//   certain statements then open a transaction, SAVE TRANSACTION none of
//   them); its commit is "IF @@TRANCOUNT > 0 COMMIT", its rollback "IF
//   @@TRANCOUNT > 0 ROLLBACK"; autocommit on commits what is open;
// - FreeTDS 1.x: autocommit off begins a transaction at once, its commit and
//   its rollback begin the next one; autocommit on rolls back what is open.
// Both close a pending result set at the driver's commit or rollback (in
// autocommit mode Microsoft's does nothing at all); neither turns autocommit
// over while one is pending.
// A statement SQL Server refuses comes back with SQL Server's number and text,
// the session's state as SQL Server leaves it. One implementation for the
// model the tests install under the program and for the replay of the
// captured sequences.
namespace ModeloSqlServer {

enum class Driver { Microsoft, FreeTds };
const char *NomeDriver(Driver driver);

// The transaction calls of the ODBC API.
enum class Chamada { AutocommitDesligado, AutocommitLigado, Confirma, Anula };
// As the capture names them ("autocommit-off", ...); nullopt for another text.
std::optional<Chamada> ChamadaDeNome(const QString &nome);
const char *NomeChamada(Chamada chamada);

struct Erro {
    long numero = 0;
    QString texto;
};

// What a statement is to the transaction rules.
struct Classe {
    enum class Tipo {
        Inicia,         // BEGIN TRANSACTION
        Confirma,       // COMMIT
        Anula,          // ROLLBACK, whole
        AnulaAte,       // ROLLBACK TRANSACTION name: to a savepoint (or the whole, by its name)
        Salva,          // SAVE TRANSACTION name
        Implicitas,     // SET IMPLICIT_TRANSACTIONS ON / OFF
        BaseDados,      // CREATE / ALTER / DROP DATABASE: never inside a transaction
        Outra,
        Recusada,       // what T-SQL has not (SQLite's transaction statements)
    };
    Tipo tipo = Tipo::Outra;
    QString nome;                 // of the savepoint or transaction; of the statement for BaseDados
    bool ligaImplicitas = false;  // for Implicitas
    bool abre = false;            // opens a transaction in implicit mode
    bool escreve = false;         // writes to the log: refused in a doomed transaction
    Erro recusa;                  // for Recusada
    bool resultados = false;      // the batch returns a result set
    bool resultadosAposErro = false; // one still comes when its first statement fails alone
    std::optional<bool> xactAbort; // the batch sets XACT_ABORT ON or OFF for the session
};
Classe Classifica(const QString &sql);

// The texts of the server's own failures, as SQL Server writes them.
Erro ErroVitima();                      // 1205
Erro ErroGrave(const QString &base);    // a severe error that dooms the transaction
Erro ErroConversao(const QString &valor); // 245: aborts the batch, rolls the transaction back
Erro ErroBloqueio();                    // 1222: the lock time-out; the statement did nothing
Erro ErroSnapshotDesligado(const QString &base); // 3952: snapshot isolation no longer allowed
// The driver's refusal of a statement while a result set is pending (native 0).
Erro ErroOcupada(Driver driver);
// The driver's refusal to turn autocommit over while a result set is pending
// (native 0): the statement it would send cannot go.
Erro ErroAutocommitOcupada(Driver driver);

// What an error of that number does beyond its statement.
enum class Alcance {
    Instrucao, // the statement alone; the batch goes on (8152, 2628, 515, 2627, 2601, 547, ...)
    Vitima,    // 1205: the whole transaction rolled back, the batch ended
    Lote,      // the batch aborted and the transaction rolled back (245, 8114, ...)
    Condena,   // a severe error: the transaction doomed, then rolled back as its batch ends
};
Alcance AlcanceDoErro(long numero);

class Sessao {
public:
    explicit Sessao(Driver driver) : driver_(driver) {}

    // A statement the session sends; `preparada` when it goes through
    // sp_prepexec / sp_execute (a procedure call) and not as a batch of its own.
    // Each is a batch of its own: its result set, if it returns one, is
    // pending until FechaResultados.
    std::optional<Erro> Instrucao(const Classe &classe, bool preparada);
    std::optional<Erro> Executa(Chamada chamada);
    // The statement just let through failed with that error, as the server
    // numbers it (another number: an error of one statement; 0, one whose
    // number is none of the server's). With XACT_ABORT on, any error of the
    // server's ends the batch and rolls the transaction back.
    void Falhou(const Classe &classe, long numero);
    // The rows of the pending result set stopped with that error: it stays
    // pending until the client discards it, unless the error ended the batch.
    void FalhouNaBusca(long numero);
    // The client discarded the pending result set (closed the cursor, read
    // every result to the end).
    void FechaResultados() { pendentes_ = false; }
    bool ResultadosPendentes() const { return pendentes_; }

    // The server's own failures: a deadlock victim (the whole transaction
    // rolled back), a severe error (the transaction can only be rolled back
    // whole, and is as its batch ends), a conversion error (the batch aborted,
    // the transaction rolled back).
    void Vitima();
    void Condena();
    void FimDoLote();
    void AbortaLote();
    // What an error undoes, as the server scopes it; true when it ends with
    // its statement, the session as it was.
    bool FicaNaInstrucao(long numero);
    // What the server answered to a question of its state, after an error
    // whose effect the rules cannot know (an error of the engine under the tests).
    void Adopta(int nivel, int estado);

    Driver DriverDaSessao() const { return driver_; }
    int Nivel() const { return nivel_; }   // @@TRANCOUNT
    int Estado() const;                     // XACT_STATE()
    std::size_t Salvaguardas() const { return salvaguardas_.size(); }
    bool Implicitas() const { return implicitas_; }
    bool XactAbort() const { return xactAbort_; }

    // The session ends: what an open transaction wrote is rolled back by the
    // server, which the program never meant. nullopt when nothing written was open.
    std::optional<Erro> Fim() const;

private:
    void AnulaTudo();
    std::optional<Erro> Confirma();

    Driver driver_;
    bool autocommit_ = true;
    bool implicitas_ = false;
    bool xactAbort_ = false; // SQL Server's default, where no user option turns it on
    int nivel_ = 0;
    bool condenada_ = false;
    bool escreveu_ = false; // the open transaction holds writes
    bool pendentes_ = false; // a result set not yet read to its end
    std::vector<QString> salvaguardas_;
    QString nomeTransaccao_;
};

} // namespace ModeloSqlServer
