#include "exactlyonce/EliminaConvertidos.h"

#include "common/Montante.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Dialecto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/DatasPrecosProdutos.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/MarcasStaging.h"
#include "exactlyonce/SeriesConvertidas.h"
#include "exactlyonce/TabelasPrograma.h"
#include "exactlyonce/TrabalhosForaConversao.h"

#include <QHash>
#include <QSet>
#include <QVariant>

#include <utility>
#include <vector>

namespace {

// What a delete removed besides the section's own rows, said once it is committed.
struct Consequencias {
    QStringList linhas;             // report lines, in order
    QStringList tabelasStaging;     // staging tables whose marks a removed record held
    QStringList seccoesAtribuicoes; // the rows whose allocations went
    // The staging rows of the allocations that went, by the row that converted them.
    QHash<QString, std::vector<OrigemPorConverter>> origensAtribuicoes;
    int linhasRetomadas = 0;        // leftover lines given back to their documents' row
    std::vector<OrigemPorConverter> origensRetomadas;
    bool documentosRemovidos = false;
};

// The row that posts the lines no document took, and the party kind of the
// documents' rows whose lines those can be.
const QString SeccaoSobrantes = QStringLiteral("MOVPRODUTO_INCONSISTENCIA");

QString CliForDosDocumentos(const QString &chave)
{
    if (chave == QLatin1String("MOVCLIENTE"))
        return QStringLiteral("C");
    if (chave == QLatin1String("MOVFORNECE"))
        return QStringLiteral("F");
    return {};
}

// The leftover lines of the party kind that the leftover row posted: a header
// that could not take them then (a type missing, say) may take them now, so
// they go with their records, their staging rows are set back, and the
// leftover row converts what the documents leave.
void RetomaLinhasSobrantes(Ligacao &destino, const QString &cliFor, Consequencias &c)
{
    QSet<qlonglong> origens;
    {
        Registos r;
        r.Abre(destino,
               QStringLiteral("select NumRegistoOrigem from RegistosConvertidos where Seccao = ? and TabelaOrigem = 'ZDPR03' "
                              "and TabelaDestino = 'MovProduto' and NumRegistoDestino in (select NumRegisto from "
                              "MovProduto where Aplic = 'ST' and CliFor = ?)"),
               Registos::Modo::Leitura, {SeccaoSobrantes, cliFor});
        for (; !r.Fim(); r.MoveSeguinte())
            origens.insert(r.Valor(0).toLongLong());
    }
    if (origens.isEmpty())
        return;
    struct Registo {
        qlonglong numRegisto;
        QString tabela;
        qlonglong destino;
    };
    std::vector<Registo> registos;
    {
        Registos r;
        r.Abre(destino,
               QStringLiteral("select NumRegisto, NumRegistoOrigem, TabelaDestino, NumRegistoDestino, Copia from "
                              "RegistosConvertidos where Seccao = ? and TabelaOrigem = 'ZDPR03'"),
               Registos::Modo::Leitura, {SeccaoSobrantes});
        for (; !r.Fim(); r.MoveSeguinte())
            if (origens.contains(r.Valor(1).toLongLong())) {
                registos.push_back({r.Valor(0).toLongLong(), r.Valor(2).toString(), r.Valor(3).toLongLong()});
                c.origensRetomadas.push_back(
                    {QStringLiteral("ZDPR03"), static_cast<int32_t>(r.Valor(1).toLongLong()), r.Valor(4).toString()});
            }
    }
    const Dialecto &dd = destino.dialecto();
    for (const Registo &g : registos) {
        if (!g.tabela.isEmpty())
            destino.Executa(QStringLiteral("delete from ") + dd.Identificador(g.tabela)
                                + QStringLiteral(" where NumRegisto = ?"),
                            {QVariant(g.destino)});
        destino.Executa(QStringLiteral("delete from RegistosConvertidos where NumRegisto = ?"), {QVariant(g.numRegisto)});
    }
    if (!c.tabelasStaging.contains(QStringLiteral("ZDPR03"), Qt::CaseInsensitive))
        c.tabelasStaging << QStringLiteral("ZDPR03");
    c.linhasRetomadas = static_cast<int>(origens.size());
}

// A document's key as the allocations name it (party, type, year, number),
// compared as the server compares text: trailing blanks and case aside.
// Another party's document of the same type and number is another document.
QString ChaveDocumento(const QVariant &terceiro, const QVariant &tipo, const QVariant &ano, const QVariant &numero)
{
    return ChaveComoBD(terceiro.toString()) + QLatin1Char('\x1f') + ChaveComoBD(tipo.toString()) + QLatin1Char('\x1f')
           + ChaveComoBD(ano.toString()) + QLatin1Char('\x1f') + ChaveComoBD(numero.toString());
}

// The allocations that link a document the section's delete removes: an
// allocation left behind would point at a document that no longer exists, and
// the document converted again would be open and allocated at once. One
// recorded by an allocation row goes with its records, so that its staging
// row is set back and that row converts it again; one made after the
// conversion (the allocation tabs) lowered both balances: the document that
// stays gets its part back, and the tab is asked to allocate for the party
// again. A document whose balance Passo 6 reset comes back without it.
void DesligaAtribuicoes(Ligacao &destino, const QString &chave, const QString &tabelaDocumentos,
                        const QString &cliFor, Consequencias &c)
{
    QSet<QString> removidos;
    {
        Registos r;
        r.Abre(destino,
               QStringLiteral("select Codigo, Tipo, Ano, Numero, Afecta from ") + tabelaDocumentos
                   + QStringLiteral(" where NumRegisto in (select NumRegistoDestino from RegistosConvertidos "
                                    "where Seccao = ? and TabelaDestino = ?)"),
               Registos::Modo::Leitura, {chave, tabelaDocumentos});
        for (; !r.Fim(); r.MoveSeguinte()) {
            removidos.insert(ChaveDocumento(r.Valor(0), r.Valor(1), r.Valor(2), r.Valor(3)));
            // The documents whose balances the allocation check and tabs work on.
            const QString afecta = r.Valor(4).toString().trimmed().toUpper();
            if (afecta != QLatin1String("NA") && afecta != QLatin1String("S+") && afecta != QLatin1String("S-"))
                c.documentosRemovidos = true;
        }
    }
    if (removidos.isEmpty())
        return;
    RegistaSaldosEliminados(destino, chave, cliFor,
                            [&](const QVariant &terceiro, const QVariant &tipo, const QVariant &ano, const QVariant &numero) {
                                return removidos.contains(ChaveDocumento(terceiro, tipo, ano, numero));
                            });

    struct Origem {
        QString seccao, tabela;
        int32_t numero = 0;
        QString copia;
    };
    QHash<qlonglong, Origem> registadas;
    {
        Registos r;
        r.Abre(destino,
               QStringLiteral("select NumRegistoDestino, Seccao, TabelaOrigem, NumRegistoOrigem, Copia from "
                              "RegistosConvertidos where TabelaDestino = 'Atribui'"),
               Registos::Modo::Leitura);
        for (; !r.Fim(); r.MoveSeguinte())
            registadas.insert(r.Valor(0).toLongLong(), {r.Valor(1).toString(), r.Valor(2).toString(), r.Valor(3).toInt(),
                                                        r.Valor(4).toString()});
    }

    struct Atribuicao {
        qlonglong numRegisto;
        QVariant tipo[2], ano[2], num[2];
        QVariant valor, terceiro;
    };
    std::vector<Atribuicao> ligadas;
    {
        Registos r;
        r.Abre(destino,
               QStringLiteral("select NumRegisto, Tipo0, Ano0, Num0, Tipo1, Ano1, Num1, Avalor, Terceiro from Atribui "
                              "where CliFor = ?"),
               Registos::Modo::Leitura, {cliFor});
        for (; !r.Fim(); r.MoveSeguinte()) {
            Atribuicao a{r.Valor(0).toLongLong(), {r.Valor(1), r.Valor(4)}, {r.Valor(2), r.Valor(5)},
                         {r.Valor(3), r.Valor(6)}, r.Valor(7), r.Valor(8)};
            if (removidos.contains(ChaveDocumento(a.terceiro, a.tipo[0], a.ano[0], a.num[0]))
                || removidos.contains(ChaveDocumento(a.terceiro, a.tipo[1], a.ano[1], a.num[1])))
                ligadas.push_back(a);
        }
    }

    for (const Atribuicao &a : ligadas) {
        auto registada = registadas.constFind(a.numRegisto);
        if (registada != registadas.cend()) {
            destino.Executa(QStringLiteral("delete from RegistosConvertidos where Seccao = ? and TabelaOrigem = ? "
                                           "and NumRegistoOrigem = ?"),
                            {registada->seccao, registada->tabela, QVariant(registada->numero)});
            if (!c.tabelasStaging.contains(registada->tabela, Qt::CaseInsensitive))
                c.tabelasStaging << registada->tabela;
            if (!c.seccoesAtribuicoes.contains(registada->seccao, Qt::CaseInsensitive))
                c.seccoesAtribuicoes << registada->seccao;
            c.origensAtribuicoes[registada->seccao.toUpper()].push_back(
                {registada->tabela, registada->numero, registada->copia});
        } else {
            RegistaAtribuicaoEliminada(destino, chave, cliFor, a.terceiro.toString());
            for (int lado = 0; lado < 2; ++lado) {
                if (removidos.contains(ChaveDocumento(a.terceiro, a.tipo[lado], a.ano[lado], a.num[lado])))
                    continue;
                destino.Executa(QStringLiteral("update ") + tabelaDocumentos
                                    + QStringLiteral(" set SaldoDoc = SaldoDoc + ? where Codigo = ? and Tipo = ? and Ano = ? "
                                                     "and Numero = ?"),
                                {Montante::DeVariant(a.valor).ParaVariant(), a.terceiro, a.tipo[lado], a.ano[lado],
                                 a.num[lado]});
            }
        }
        destino.Executa(QStringLiteral("delete from Atribui where NumRegisto = ?"), {QVariant(a.numRegisto)});
        c.linhas << QStringLiteral("Atribuição Eliminada-> ") + a.terceiro.toString() + QStringLiteral(" ")
                        + a.tipo[0].toString() + QStringLiteral(" nº ") + a.num[0].toString() + QLatin1Char('/')
                        + a.ano[0].toString() + QStringLiteral(" - ") + a.tipo[1].toString() + QStringLiteral(" nº ")
                        + a.num[1].toString() + QLatin1Char('/') + a.ano[1].toString() + QStringLiteral(" Valor ")
                        + Montante::DeVariant(a.valor).ParaTexto();
    }
}

} // namespace

void EliminaConvertidos(Ligacao &destino, Ligacao &staging, const QString &chaveSeccao)
{
    PreparaRegistosConvertidos(destino);
    const QString chave = chaveSeccao.toUpper();
    const QString copia = IdentidadeCopia(staging, destino);
    const Dialecto &dd = destino.dialecto();

    Consequencias c;
    QStringList tabelasDestino;
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select distinct TabelaOrigem from RegistosConvertidos where Seccao = ? and Copia = ?"),
               Registos::Modo::Leitura, {chave, copia});
        for (; !r.Fim(); r.MoveSeguinte())
            c.tabelasStaging << r.Valor(0).toString();
        r.Abre(destino, QStringLiteral("select distinct TabelaDestino from RegistosConvertidos where Seccao = ?"),
               Registos::Modo::Leitura, {chave});
        for (; !r.Fim(); r.MoveSeguinte()) {
            const QString t = r.Valor(0).toString();
            if (!t.isEmpty())
                tabelasDestino << t;
        }
    }

    // The target rows and their records go together: the record stays the
    // truth of what is converted whatever happens next.
    EmTransaccao(destino, [&] {
        for (const QString &t : tabelasDestino) {
            if (t.compare(QLatin1String("MovCliente"), Qt::CaseInsensitive) == 0)
                DesligaAtribuicoes(destino, chave, t, QStringLiteral("C"), c);
            else if (t.compare(QLatin1String("MovFornece"), Qt::CaseInsensitive) == 0)
                DesligaAtribuicoes(destino, chave, t, QStringLiteral("F"), c);
        }
        for (const QString &t : tabelasDestino)
            destino.Executa(QStringLiteral("delete from ") + dd.Identificador(t)
                                + QStringLiteral(" where NumRegisto in (select NumRegistoDestino from RegistosConvertidos "
                                                 "where Seccao = ? and TabelaDestino = ?)"),
                            {chave, t});
        destino.Executa(QStringLiteral("delete from RegistosConvertidos where Seccao = ?"), {chave});
        const QString cliFor = CliForDosDocumentos(chave);
        if (!cliFor.isEmpty())
            RetomaLinhasSobrantes(destino, cliFor, c);
        // The products whose prices an entry that went set take them from the latest one left.
        RepoePrecosProdutos(destino, chave, c.linhasRetomadas > 0 ? cliFor : QString());
        // After the rows: what is still in use is what stays.
        RepoeSeries(destino, chave);
        // What Passo 5 did to the rows that went is not in those converted again.
        if (c.linhasRetomadas > 0 && !tabelasDestino.contains(QStringLiteral("MovProduto"), Qt::CaseInsensitive))
            tabelasDestino << QStringLiteral("MovProduto");
        RegistaTabelasEliminadas(destino, chave, tabelasDestino);
        // What the delete leaves to do goes with it: an interruption after
        // this commit must not lose it, its own row's conversion first.
        RegistaInicioLinha(destino, chave);
        for (const QString &s : std::as_const(c.seccoesAtribuicoes))
            PedeLinhaPorConverter(destino, s, chave, MotivoLinhaPorConverter::Atribuicoes,
                                  c.origensAtribuicoes.value(s.toUpper()));
        if (c.linhasRetomadas > 0)
            PedeLinhaPorConverter(destino, SeccaoSobrantes, chave, MotivoLinhaPorConverter::LinhasRetomadas,
                                  c.origensRetomadas);
    });

    for (const QString &texto : std::as_const(c.linhas))
        EscreveRelatorio(texto);
    const QString linha = NomeLinhaTabelas(chave);
    if (!c.linhas.isEmpty()) {
        EscreveRelatorio(QStringLiteral("Atribuições Eliminadas com os documentos de ") + linha
                         + QStringLiteral(": converta de novo as linhas das Atribuições e execute de novo as "
                                          "Atribuições Indirectas e o Passo 6."));
        RegistaAtribuicoesEliminadas(chave);
    } else if (c.documentosRemovidos) {
        EscreveRelatorio(QStringLiteral("Documentos de ") + linha
                         + QStringLiteral(" eliminados e convertidos de novo: se já executou o Passo 6 ou as "
                                          "Atribuições Indirectas, execute-os de novo."));
    }

    if (c.linhasRetomadas > 0)
        EscreveRelatorio(QStringLiteral("Linhas Retomadas-> ")
                         + Quantidade(c.linhasRetomadas, QStringLiteral("linha"), QStringLiteral("linhas"))
                         + QStringLiteral(" de ") + NomeLinhaTabelas(SeccaoSobrantes)
                         + (c.linhasRetomadas == 1 ? QStringLiteral(" volta") : QStringLiteral(" voltam"))
                         + QStringLiteral(" aos documentos de ") + linha + QLatin1Char('.'));

    AcertaMarcas(destino, staging, c.tabelasStaging, true);
}

