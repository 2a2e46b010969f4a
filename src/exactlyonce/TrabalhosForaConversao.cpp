/*
 * Records, in the target table TrabalhosForaConversao, which work done outside Passo 3 a delete of
 * converted rows has undone, and names it to the user. Each row carries a state: "F" marks a Passo
 * 5 procedure that ran to its end, "Z" marks a document whose balance Passo 6 reset, and "R" asks
 * for a command to run again. The Regista functions run inside a delete and turn matching "F" or
 * "Z" marks into "R" rows through PedeRefazer, while RegistaSaldoReposto writes the "Z" marks and
 * TrabalhoConcluido clears the "R" rows and rewrites the "F" mark. LeTrabalhosPorRefazer reads the
 * "R" rows in the order of Trabalhos, and Agrupa folds them per command for the closing text, the
 * report and the tab notices.
 */
#include "exactlyonce/TrabalhosForaConversao.h"

#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/DependenciasLinhas.h"
#include "exactlyonce/EmTransaccao.h"

#include <algorithm>
#include <iterator>

namespace {

// Used by CriaTabelaEmFalta and ExisteTabela, while the SQL statements spell the name out, so a
// rename must touch both.
const QString NomeTabela = QStringLiteral("TrabalhosForaConversao");

// What a row of the table says of its command.
const QString Concluido = QStringLiteral("F"); // it ran to its end (Passo 5)
// Each state is one character, the size of the Estado column, and every query filters on Trabalho
// and Estado together, as the table's index does.
const QString Reposto = QStringLiteral("Z");   // it reset this document's balance (Passo 6)
const QString Refazer = QStringLiteral("R");   // a delete undid what it did

// One entry per TrabalhoFora value, which ties an enumerator to its stored key and its display
// name.
struct Definicao {
    TrabalhoFora trabalho;
    const char *chave; // as the declaration of who writes what knows it (DependenciasLinhas.cpp)
    const char *nome;  // as the closing message and the report name it
};

// The order of this array is the order in which commands are read, grouped and shown. Keys must
// stay upper case, because read values are trimmed and upper-cased before they are compared. Passo
// 5 and Passo 6 names must keep their "Passo N: " prefix, because MostraTrabalhosPorRefazer cuts
// it off.
const Definicao Trabalhos[] = {
    {TrabalhoFora::CamposVazios, "CAMPOSVAZIOS", "Passo 5: 1ª Execução"},
    {TrabalhoFora::PrecosMedios, "PRECOSMEDIOS", "Passo 5: 2ª Execução"},
    {TrabalhoFora::PrecosCusto, "PRECOSCUSTO", "Passo 5: 3ª Execução"},
    {TrabalhoFora::GuiasRemessa, "GUIASREMESSA", "Passo 5: 4ª Execução"},
    {TrabalhoFora::SaldosClientes, "SALDOS_C", "Passo 6: Clientes, Actualizar Saldo Doc. (Z)"},
    {TrabalhoFora::SaldosFornecedores, "SALDOS_F", "Passo 6: Fornecedores, Actualizar Saldo Doc. (X)"},
    {TrabalhoFora::AtribuicoesClientes, "ATRIBUICOES_C", "Atribuições Indirectas (Clientes)"},
    {TrabalhoFora::AtribuicoesFornecedores, "ATRIBUICOES_F", "Atribuições Indirectas (Fornecedores)"},
};

// Linear search over the eight entries, one for each of the eight enumerators.
const Definicao &De(TrabalhoFora t)
{
    return *std::find_if(std::begin(Trabalhos), std::end(Trabalhos), [&](const Definicao &d) { return d.trabalho == t; });
}

// Keys are plain ASCII. Names are decoded as UTF-8 because they hold characters such as "ª" and
// "ç".
QString Chave(TrabalhoFora t) { return QString::fromLatin1(De(t).chave); }
QString Nome(TrabalhoFora t) { return QString::fromUtf8(De(t).nome); }

// The procedures of Passo 5 set columns in rows of the conversion's tables:
// a delete of those rows undoes what they did there.
bool DePasso5(TrabalhoFora t)
{
    return t == TrabalhoFora::CamposVazios || t == TrabalhoFora::PrecosMedios || t == TrabalhoFora::PrecosCusto
           || t == TrabalhoFora::GuiasRemessa;
}

// Only an exact "F" selects suppliers; anything else, including "" or "f", gives clients.
TrabalhoFora Saldos(const QString &cliFor)
{
    return cliFor == QLatin1String("F") ? TrabalhoFora::SaldosFornecedores : TrabalhoFora::SaldosClientes;
}

// A text column that takes no Null: a null text would be bound as one.
QVariant NaoNulo(const QVariant &v)
{
    // The insert then writes "" rather than Null, and the equality in a later select still matches
    // it, because in SQL a Null never compares equal.
    return v.isNull() || v.toString().isNull() ? QVariant(QStringLiteral("")) : v;
}

// A command to run again, once per party and row that asked.
void PedeRefazer(Ligacao &destino, TrabalhoFora t, const QString &terceiroDado, const QString &pedidaPor)
{
    const QVariant terceiro = NaoNulo(QVariant(terceiroDado));
    // Trimmed and upper-cased, so the same row asked with different case or blanks yields one
    // request.
    const QString p = pedidaPor.trimmed().toUpper();
    Registos r;
    r.Abre(destino,
           QStringLiteral("select NumRegisto from TrabalhosForaConversao where Trabalho = ? and Estado = ? and "
                          "Terceiro = ? and PedidaPor = ?"),
           Registos::Modo::Leitura, {Chave(t), Refazer, terceiro, p});
    // A request already on record for this command, party and row is left as it is, so repeating
    // the call adds nothing.
    if (!r.Fim())
        return;
    // The reader is closed before the insert runs on the same connection.
    r.Fecha();
    destino.Executa(QStringLiteral("insert into TrabalhosForaConversao (Trabalho, Estado, Terceiro, PedidaPor) values "
                                   "(?, ?, ?, ?)"),
                    {Chave(t), Refazer, terceiro, p});
}

// One entry per command, in the commands' order: its parties (allocation
// tabs) and the rows whose delete undid it, each once, in the order asked.
struct Agrupado {
    TrabalhoFora trabalho;
    QStringList terceiros, pedidaPor;
};

// The outer loop over Trabalhos fixes the command order, and the inner loop keeps first-seen
// order. Every matched row adds its asking row on first sight, so a non-empty pedidaPor means at
// least one row matched. For example, (AtribuicoesClientes, "C1", A) and (AtribuicoesClientes,
// "C2", A) become one entry with parties [C1, C2] and askers [A].
std::vector<Agrupado> Agrupa(const std::vector<TrabalhoPorRefazer> &trabalhos)
{
    std::vector<Agrupado> r;
    for (const Definicao &d : Trabalhos) {
        Agrupado a{d.trabalho, {}, {}};
        for (const TrabalhoPorRefazer &t : trabalhos) {
            if (t.trabalho != d.trabalho)
                continue;
            // An empty party, as the Passo 5 and Passo 6 requests carry, adds no party.
            if (!t.terceiro.isEmpty() && !a.terceiros.contains(t.terceiro))
                a.terceiros << t.terceiro;
            // Askers are deduplicated by what NomeLinhaTabelas returns, so two keys that give the
            // same text are listed once.
            const QString linha = NomeLinhaTabelas(t.pedidaPor);
            if (!a.pedidaPor.contains(linha))
                a.pedidaPor << linha;
        }
        if (!a.pedidaPor.isEmpty())
            r.push_back(a);
    }
    return r;
}

QString NomeComTerceiros(const Agrupado &a)
{
    return a.terceiros.isEmpty() ? Nome(a.trabalho)
                                 : Nome(a.trabalho) + QStringLiteral(": ") + ListaComE(a.terceiros);
}

} // namespace

QString ChaveTrabalho(TrabalhoFora trabalho)
{
    return Chave(trabalho);
}

// CriaTabelaEmFalta leaves an existing table alone, so this may be called before every use.
// Terceiro is limited to 40 characters and PedidaPor to 40.
void PreparaTrabalhosForaConversao(Ligacao &destino)
{
    using T = DefinicaoColuna::Tipo;
    DefinicaoTabela t;
    t.nome = NomeTabela;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Trabalho"), T::Texto, 20, false, true, {}},
        {QStringLiteral("Estado"), T::Texto, 1, false, true, {}},
        {QStringLiteral("Terceiro"), T::Texto, 40, false, true, {}},
        {QStringLiteral("Tipo"), T::Texto, 20, false, false, {}},
        {QStringLiteral("Ano"), T::Texto, 10, false, false, {}},
        {QStringLiteral("Numero"), T::Texto, 40, false, false, {}},
        {QStringLiteral("PedidaPor"), T::Texto, 40, false, false, {}},
    };
    t.indices = {{QStringLiteral("IX_TrabalhosForaConversao_Trabalho"), {QStringLiteral("Trabalho"), QStringLiteral("Estado")}}};
    CriaTabelaEmFalta(destino, t);
}

// First collects the commands holding an "F" mark; the block closes that reader before any request
// is written. In this file only TrabalhoConcluido writes "F", and only for Passo 5 commands.
void RegistaTabelasEliminadas(Ligacao &destino, const QString &pedidaPor, const QStringList &tabelas)
{
    std::vector<TrabalhoFora> feitos;
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select distinct Trabalho from TrabalhosForaConversao where Estado = ?"),
               Registos::Modo::Leitura, {Concluido});
        for (; !r.Fim(); r.MoveSeguinte())
            for (const Definicao &d : Trabalhos)
                if (r.Valor(0).toString().trimmed().toUpper() == QLatin1String(d.chave))
                    feitos.push_back(d.trabalho);
    }
    // A command is asked again, with no party, when any deleted table appears case-insensitively
    // among the tables TabelasAcertadas lists for its key. For example, a deleted "ARTIGOS"
    // matches a listed "Artigos".
    for (TrabalhoFora t : feitos)
        if (const QStringList acertadas = TabelasAcertadas(Chave(t));
            std::any_of(tabelas.begin(), tabelas.end(),
                        [&](const QString &tabela) { return acertadas.contains(tabela, Qt::CaseInsensitive); }))
            PedeRefazer(destino, t, QString(), pedidaPor);
}

void RegistaAtribuicaoEliminada(Ligacao &destino, const QString &pedidaPor, const QString &cliFor,
                                const QString &terceiro)
{
    // The party goes through PedeRefazer, so an empty party is stored as "".
    PedeRefazer(destino,
                cliFor == QLatin1String("F") ? TrabalhoFora::AtribuicoesFornecedores : TrabalhoFora::AtribuicoesClientes,
                terceiro, pedidaPor);
}

void RegistaSaldosEliminados(Ligacao &destino, const QString &pedidaPor, const QString &cliFor,
                             const DocumentoEliminado &eliminado)
{
    // Collects the matching "Z" marks while reading, then deletes them by NumRegisto once the
    // reader is closed.
    const TrabalhoFora t = Saldos(cliFor);
    std::vector<qlonglong> marcas;
    {
        Registos r;
        r.Abre(destino,
               QStringLiteral("select NumRegisto, Terceiro, Tipo, Ano, Numero from TrabalhosForaConversao where "
                              "Trabalho = ? and Estado = ?"),
               Registos::Modo::Leitura, {Chave(t), Reposto});
        // The caller's predicate receives Terceiro, Tipo, Ano and Numero as stored, and decides
        // whether that document is among those removed.
        for (; !r.Fim(); r.MoveSeguinte())
            if (eliminado(r.Valor(1), r.Valor(2), r.Valor(3), r.Valor(4)))
                marcas.push_back(r.Valor(0).toLongLong());
    }
    // With no reset document among those removed, no request is written.
    if (marcas.empty())
        return;
    // The document converted again is not reset: the mark goes with it.
    for (qlonglong m : marcas)
        destino.Executa(QStringLiteral("delete from TrabalhosForaConversao where NumRegisto = ?"), {QVariant(m)});
    // However many marks went, one request with no party is written for that side.
    PedeRefazer(destino, t, QString(), pedidaPor);
}

void RegistaSaldoReposto(Ligacao &destino, const QString &tabelaDocumentos, const QVariant &numRegisto)
{
    // Only MovFornece, in any case, selects suppliers; any other table name reads MovCliente.
    const bool fornecedores = tabelaDocumentos.compare(QLatin1String("MovFornece"), Qt::CaseInsensitive) == 0;
    Registos r;
    r.Abre(destino,
           QStringLiteral("select Codigo, Tipo, Ano, Numero from ")
               + (fornecedores ? QStringLiteral("MovFornece") : QStringLiteral("MovCliente"))
               + QStringLiteral(" where NumRegisto = ?"),
           Registos::Modo::Leitura, {numRegisto});
    // A document row that is not found leaves nothing to mark.
    if (r.Fim())
        return;
    // The same six values serve as parameters of the duplicate check and as values of the insert,
    // in the same column order. Only Codigo goes through NaoNulo, because Terceiro has to match ""
    // in later lookups.
    const QVariantList marca{Chave(fornecedores ? TrabalhoFora::SaldosFornecedores : TrabalhoFora::SaldosClientes),
                             Reposto, NaoNulo(r.Valor(0)), r.Valor(1), r.Valor(2), r.Valor(3)};
    // The same Registos is closed and reopened for the second query.
    r.Fecha();
    // Reset again, marked once.
    r.Abre(destino,
           QStringLiteral("select NumRegisto from TrabalhosForaConversao where Trabalho = ? and Estado = ? and "
                          "Terceiro = ? and Tipo = ? and Ano = ? and Numero = ?"),
           Registos::Modo::Leitura, marca);
    if (!r.Fim())
        return;
    r.Fecha();
    destino.Executa(QStringLiteral("insert into TrabalhosForaConversao (Trabalho, Estado, Terceiro, Tipo, Ano, Numero) "
                                   "values (?, ?, ?, ?, ?, ?)"),
                    marca);
}

// Prepares the table first, so it works on a target where no delete has ever run. Inside one
// transaction it deletes the "R" rows: every party's when terceiro is empty, otherwise only that
// party's. For Passo 5 it also replaces the "F" mark, so each command keeps at most one. The tab
// notices are refreshed only after the transaction block.
void TrabalhoConcluido(Ligacao &destino, TrabalhoFora trabalho, const QString &terceiro)
{
    // Saldos and allocation commands get no "F" mark here. Saldos depend on the per-document "Z"
    // marks instead.
    PreparaTrabalhosForaConversao(destino);
    const bool passo5 = DePasso5(trabalho);
    EmTransaccao(destino, [&] {
        if (terceiro.isEmpty())
            destino.Executa(QStringLiteral("delete from TrabalhosForaConversao where Trabalho = ? and Estado = ?"),
                            {Chave(trabalho), Refazer});
        else
            destino.Executa(QStringLiteral("delete from TrabalhosForaConversao where Trabalho = ? and Estado = ? and "
                                           "Terceiro = ?"),
                            {Chave(trabalho), Refazer, terceiro});
        // Whether a later delete undoes it is told by this mark.
        if (passo5) {
            destino.Executa(QStringLiteral("delete from TrabalhosForaConversao where Trabalho = ? and Estado = ?"),
                            {Chave(trabalho), Concluido});
            destino.Executa(QStringLiteral("insert into TrabalhosForaConversao (Trabalho, Estado, Terceiro) values "
                                           "(?, ?, '')"),
                            {Chave(trabalho), Concluido});
        }
    });
    MostraTrabalhosPorRefazer(LeTrabalhosPorRefazer(destino));
}

// Returns empty when the table is missing, so it can be called before the table is prepared.
std::vector<TrabalhoPorRefazer> LeTrabalhosPorRefazer(Ligacao &destino)
{
    std::vector<TrabalhoPorRefazer> lidos;
    if (!destino.ExisteTabela(NomeTabela))
        return lidos;
    Registos r;
    r.Abre(destino,
           QStringLiteral("select Trabalho, Terceiro, PedidaPor from TrabalhosForaConversao where Estado = ? order by "
                          "NumRegisto"),
           Registos::Modo::Leitura, {Refazer});
    // Rows whose key matches no entry in Trabalhos are dropped.
    for (; !r.Fim(); r.MoveSeguinte())
        for (const Definicao &d : Trabalhos)
            if (r.Valor(0).toString().trimmed().toUpper() == QLatin1String(d.chave))
                lidos.push_back({d.trabalho, r.Valor(1).toString(), r.Valor(2).toString()});
    // Regroups by the order of Trabalhos while keeping NumRegisto order within each command. This
    // costs eight passes over the rows.
    std::vector<TrabalhoPorRefazer> ordenados;
    for (const Definicao &d : Trabalhos)
        std::copy_if(lidos.begin(), lidos.end(), std::back_inserter(ordenados),
                     [&](const TrabalhoPorRefazer &t) { return t.trabalho == d.trabalho; });
    return ordenados;
}

QString TextoTrabalhosPorRefazer(const std::vector<TrabalhoPorRefazer> &trabalhos)
{
    QStringList nomes;
    for (const Agrupado &a : Agrupa(trabalhos))
        nomes << NomeComTerceiros(a);
    // With no command to name, the result is empty, so a caller can append it without a check.
    if (nomes.isEmpty())
        return {};
    return QStringLiteral("Uma eliminação de registos convertidos desfez trabalho feito fora do Passo 3. Execute de novo, "
                          "até ao fim:")
           + ListaEmLinhas(nomes);
}

// Writes one line per grouped command. The article and verb are singular for one asking row and
// plural for more.
void RelataTrabalhosPorRefazer(const std::vector<TrabalhoPorRefazer> &trabalhos)
{
    for (const Agrupado &a : Agrupa(trabalhos))
        EscreveRelatorio(QStringLiteral("Executar de Novo-> ") + NomeComTerceiros(a)
                         + (a.pedidaPor.size() == 1 ? QStringLiteral(": a eliminação de ")
                                                    : QStringLiteral(": as eliminações de "))
                         + ListaComE(a.pedidaPor)
                         + (a.pedidaPor.size() == 1 ? QStringLiteral(" desfez") : QStringLiteral(" desfizeram"))
                         + QStringLiteral(" o que foi feito; execute de novo, até ao fim."));
}

// Every call sets all four notices, so an empty vector clears them all.
void MostraTrabalhosPorRefazer(const std::vector<TrabalhoPorRefazer> &trabalhos)
{
    using S = JanelaConversor::Separador;
    QStringList passo5, passo6, atribuicoes[2];
    for (const Agrupado &a : Agrupa(trabalhos)) {
        switch (a.trabalho) {
        case TrabalhoFora::CamposVazios:
        case TrabalhoFora::PrecosMedios:
        case TrabalhoFora::PrecosCusto:
        case TrabalhoFora::GuiasRemessa:
            // Only the part after "Passo 5: " is kept, for example "1ª Execução".
            passo5 << Nome(a.trabalho).section(QStringLiteral(": "), 1);
            break;
        case TrabalhoFora::SaldosClientes:
        case TrabalhoFora::SaldosFornecedores:
            passo6 << Nome(a.trabalho).section(QStringLiteral(": "), 1);
            break;
        case TrabalhoFora::AtribuicoesClientes:
            // Only the parties are shown. An allocation request stored with an empty party lists
            // none, so its tab's notice stays empty.
            atribuicoes[0] = a.terceiros;
            break;
        case TrabalhoFora::AtribuicoesFornecedores:
            atribuicoes[1] = a.terceiros;
            break;
        }
    }
    const QString desfez = QStringLiteral("Uma eliminação de registos convertidos no Passo 3 desfez ");
    JanelaConversor &j = frmConversor();
    j.DefineAvisoSeparador(S::Passo5, passo5.isEmpty() ? QString()
                                                       : desfez + QStringLiteral("o que fizeram; execute de novo, até "
                                                                                 "ao fim: ")
                                                             + ListaComE(passo5) + QLatin1Char('.'));
    // Joined with "; " because each of these names already holds a comma.
    j.DefineAvisoSeparador(S::Passo6, passo6.isEmpty() ? QString()
                                                       : desfez + QStringLiteral("saldos actualizados aqui; verifique e "
                                                                                 "execute de novo: ")
                                                             + passo6.join(QStringLiteral("; ")) + QLatin1Char('.'));
    // Index 0 is clients and index 1 is suppliers, matching the order of atribuicoes.
    const S separadores[] = {S::AtribuicoesClientes, S::AtribuicoesFornecedores};
    for (int i = 0; i < 2; ++i)
        j.DefineAvisoSeparador(separadores[i], atribuicoes[i].isEmpty()
                                                   ? QString()
                                                   : desfez + QStringLiteral("atribuições feitas aqui; execute-as de "
                                                                             "novo para: ")
                                                         + ListaComE(atribuicoes[i]) + QLatin1Char('.'));
}
