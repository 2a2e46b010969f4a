#pragma once

#include "db/Ligacao.h"
#include "support/Fotografia.h"
#include "support/JanelaFalsa.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <map>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sample company converted through the fake window, for the tests that
// run rows of the table list again and again (after an interruption, a new
// staging copy, a transaction the server lost) and compare the target with a
// run that nothing interrupted.
namespace ConversaoEmpresa {

const QString Base = QStringLiteral("Orvan01");

struct LinhaLista {
    const char16_t *texto, *destino;
};

// The table list as the window shows it: the master rows (1 to 14) and the
// movement history with the opening balances (15 to 31).
extern const LinhaLista Mestres[14];
extern const LinhaLista Historico[17];

// The consultant at the window: Yes to every question, 23 for the VAT rate
// the target's table lacks.
class Consultor : public JanelaFalsa {
protected:
    QString MostraPedeTexto(const QString &pergunta, const QString &titulo, const QString &defeito) override;
};

struct Execucao {
    QStringList relatorio;
    QStringList mensagens;
    bool erro = false;
    // What the tabs whose work a delete undid say at the run's end.
    std::map<JanelaConversor::Separador, QString> avisos;
};

// "Passo 3" on the embedded server of that folder: the table list as the
// window shows it (a section knows which rows come before it by their place
// in the list), the given rows of Mestres and Historico ticked.
Execucao Executa(const QString &pasta, const std::vector<const LinhaLista *> &marcadas, bool eliminar);
template <std::size_t N>
Execucao Executa(const QString &pasta, const LinhaLista (&linhas)[N], bool eliminar)
{
    std::vector<const LinhaLista *> marcadas;
    for (const LinhaLista &l : linhas)
        marcadas.push_back(&l);
    return Executa(pasta, marcadas, eliminar);
}
// A row of the history by its key.
const LinhaLista &LinhaHistorico(std::u16string_view chave);
// Some rows of the history, by their keys.
Execucao Executa(const QString &pasta, std::initializer_list<const char16_t *> chaves, bool eliminar);

void CopiaPasta(const QString &origem, const QString &destino);

// Groups of a few units each, committed by count alone: many commit points,
// the same ones in every run.
struct GruposPequenos {
    Ligacao::LimitesGrupo antes = Ligacao::DefineLimitesGrupo({200, 7, 1000 * 1000 * 1000});
    ~GruposPequenos() { Ligacao::DefineLimitesGrupo(antes); }
};

// Every table of the target as a photograph (the program's record aside).
Fotografia Fotografa(const QString &pasta, bool renumerado);

// Empty when equal; otherwise, per table, a few rows lost and a few new.
std::string Compara(const Fotografia &esperada, const Fotografia &obtida);

// "2ª Execução" and "3ª Execução" of "Passo 5" (average costs, then cost
// prices) run on the target of the folder as the window runs them.
void ExecutaPrecosPasso5(const QString &pasta);

// "1ª Execução" to "3ª Execução" of "Passo 5" run on the target of the folder
// as the window runs them.
void ExecutaPasso5(const QString &pasta);

// A recoding of "Passo 5" run on the target of the folder as the window runs
// it: "Retirar Dígitos" with the digits given (without "Zerar"), or
// "Recodificar 26/27/28/29" with none; its messages.
QStringList Recodifica(const QString &pasta, const char *digitos);

// ExecutaPrecosPasso5 run on the folder's target and on a copy of the
// target of `esperada`: empty when every column of every table is then equal.
// The folder's target is changed: call it last.
std::string ComparaAposPrecos(const QString &pasta, const QString &esperada);

// The procedures that recompute the prices (ExecutaPrecosPasso5) run on the
// target of the folder and on a copy of the clean run's: empty when every
// column of every table is then equal, the costs that stock exits copied
// included; otherwise, per table, a few rows lost and a few new (Compara).
// The folder's target is changed: call it last.
std::string ComparaComALimpaAposPrecos(const QString &pasta);

// One side's allocations ("C" clients, "F" suppliers) as a consultant reads
// them, document by document: each document by its party, type, year, date
// and the number the source gave it (the target renumbers suppliers'
// documents), with its balance; and the allocations whose document is gone.
struct Atribuicoes {
    QStringList ligacoes, saldos;
    int orfas = 0;
};
Atribuicoes LeAtribuicoes(const QString &pasta, const QString &cliFor);

// The allocation tab of that side run for the party on the target of the
// folder, as the window runs it; it must end with "Processo Concluído".
void AtribuiPorAntiguidade(const QString &pasta, JanelaConversor::Terceiros lado, const QString &codigo);

// The lines of the report's file beside the staging database.
QStringList LinhasDoFicheiro(const QString &pasta);

// The lines of the first that the others do not hold.
QStringList EmFalta(const QStringList &esperadas, const QList<QStringList> &vistas);

// The sample company copied into its staging database and its master rows
// converted, once per test program: what each run starts from; and the
// movement history and the opening balances converted once without an
// interruption, with small groups.
class Empresa {
public:
    static Empresa &Uma();

    QString Pasta(const QString &nome) const { return pasta_.filePath(nome); }
    const QString &Mestres() const { return mestres_; }
    const QString &Dbf() const { return dbf_; }
    const Fotografia &Limpa(bool renumerado) const { return renumerado ? limpaRenumerada_ : limpa_; }
    // The target after the clean run of rows 15 to 31.
    const QString &PastaLimpa() const { return pastaLimpa_; }
    const QStringList &RelatorioLimpo() const { return relatorio_; }
    // The clean run's target after ExecutaPrecosPasso5, every column.
    const Fotografia &LimpaAposPrecos() const;
    int Confirmacoes() const { return confirmacoes_; }

    // "Passo 2": the files copied into a fresh staging database.
    void Copia(const QString &servidor) const;

private:
    Empresa();

    QTemporaryDir pasta_;
    QString dbf_, mestres_, pastaLimpa_;
    Fotografia limpa_, limpaRenumerada_;
    mutable std::optional<Fotografia> limpaAposPrecos_;
    QStringList relatorio_;
    int confirmacoes_ = 0;
};

} // namespace ConversaoEmpresa
