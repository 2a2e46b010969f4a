/*
 * Decides whether a row of the table list or an outside command may run while other rows stand
 * unfinished or were asked to convert again, and words each refusal. The unfinished rows come from
 * the requests kept in the target (LeLinhasPorConverter, motive Concluir), sorted in list order.
 * Rows holding records of another staging copy are merged in with them by Ordem; MotivoEspera,
 * MotivoLeitura and TextoOrdemConclusao turn the result into text. LinhaPodeComecar also records
 * requests before refusing, so later messages still name the rows that must run first.
 */
#include "exactlyonce/LinhasPorConcluir.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/DependenciasLinhas.h"

#include <algorithm>

namespace {

// The rows holding records of a copy other than `copia`: they must run again
// with the delete option.
QStringList SeccoesDeOutraCopia(Ligacao &destino, const QString &copia)
{
    QStringList r;
    // With no copy identity, or no records table yet, no row can be of another copy, so none is
    // asked to run with the delete option.
    if (copia.isEmpty() || !destino.ExisteTabela(QStringLiteral("RegistosConvertidos")))
        return r;
    Registos q;
    q.Abre(destino,
           QStringLiteral("select distinct Seccao from RegistosConvertidos where Copia <> ? or Copia is null"),
           Registos::Modo::Leitura, {copia});
    for (; !q.Fim(); q.MoveSeguinte())
        if (const QString s = q.Valor(0).toString().trimmed().toUpper(); !r.contains(s))
            r << s;
    return r;
}

OrdemConclusao Ordem(const QStringList &porConcluir, const QStringList &deOutraCopia)
{
    OrdemConclusao o;
    o.porConcluir = porConcluir;
    if (porConcluir.isEmpty())
        return o;
    o.linhas = porConcluir;
    // Only rows of another copy that sit above the last unfinished row join the order. For
    // example, with unfinished B and D and other-copy A, C and E, in list order A to E, the order
    // is A, B, C, D: E runs later anyway.
    const int ultima = PosicaoLinhaTabelas(porConcluir.last());
    for (const QString &s : deOutraCopia)
        if (PosicaoLinhaTabelas(s) < ultima && !o.linhas.contains(s))
            o.linhas << s;
    OrdenaPelaListaTabelas(o.linhas);
    // The delete option is asked for only when a row of another copy made it into the order, not
    // merely when such rows exist.
    o.eliminar = std::any_of(o.linhas.begin(), o.linhas.end(), [&](const QString &l) { return deOutraCopia.contains(l); });
    return o;
}

// "A", "A" e "B", "A", "B" e "C".
QString EntreAspas(const QStringList &chaves)
{
    QStringList nomes;
    for (const QString &c : chaves)
        nomes << QLatin1Char('"') + NomeLinhaTabelas(c) + QLatin1Char('"');
    return ListaComE(nomes);
}

// After a new copy: the rows interrupted, and the copy made since.
QString InterrompidaECopiada(const OrdemConclusao &o)
{
    return QStringLiteral("A conversão de ") + EntreAspas(o.porConcluir)
           + QStringLiteral(" foi interrompida antes do fim e os ficheiros DBF foram depois copiados de novo para a base "
                            "de dados intermédia.");
}

QString ComAOpcao()
{
    return QStringLiteral("pela ordem da lista e com a opção ") + OpcaoEliminar();
}

// A row refused while others are unfinished, in the words for it alone and
// for several, the rows to run first listed.
MotivoRecusa MotivoEspera(const OrdemConclusao &o)
{
    if (o.eliminar) {
        const QString texto = InterrompidaECopiada(o) + QStringLiteral(" Execute primeiro, ") + ComAOpcao()
                              + QStringLiteral(", estas linhas:");
        // Each refusal carries the full text with its list, a shorter heading for several refused
        // rows, and the rows themselves.
        return {texto + ListaLinhasTabelas(o.linhas) + QStringLiteral("\nDepois esta linha."), texto, o.linhas};
    }
    if (o.porConcluir.size() == 1)
        return {QStringLiteral("A conversão de outra linha foi interrompida antes do fim. Converta primeiro, até ao fim, "
                               "essa linha:")
                    + ListaLinhasTabelas(o.linhas) + QStringLiteral("\nDepois esta linha."),
                QStringLiteral("A conversão de outra linha foi interrompida antes do fim. Converta primeiro, até ao fim:"),
                o.linhas};
    return {QStringLiteral("A conversão de outras linhas foi interrompida antes do fim. Converta primeiro, até ao fim e "
                           "pela ordem da lista, essas linhas:")
                + ListaLinhasTabelas(o.linhas) + QStringLiteral("\nDepois esta linha."),
            QStringLiteral("A conversão de outras linhas foi interrompida antes do fim. Converta primeiro, até ao fim e "
                           "pela ordem da lista:"),
            o.linhas};
}

// A row refused because what it reads of the rows given is not there yet.
MotivoRecusa MotivoLeitura(const QStringList &antes)
{
    // Singular or plural wording follows the number of rows to run first.
    const QString umaLinha = antes.size() == 1 ? QStringLiteral("Esta linha lê o que esta linha converte, que ainda tem "
                                                                "de ser convertido de novo:")
                                               : QStringLiteral("Esta linha lê o que estas linhas convertem, que ainda "
                                                                "tem de ser convertido de novo:");
    return {umaLinha + ListaLinhasTabelas(antes)
                + (antes.size() == 1 ? QStringLiteral("\nConverta-a primeiro, até ao fim; depois esta linha.")
                                     : QStringLiteral("\nConverta-as primeiro, até ao fim e pela ordem da lista; depois "
                                                      "esta linha.")),
            QStringLiteral("Lêem o que outras linhas convertem, que ainda tem de ser convertido de novo. Converta "
                           "primeiro, até ao fim e pela ordem da lista:"),
            antes};
}

} // namespace

QStringList LinhasPorConcluir(Ligacao &destino)
{
    QStringList r;
    // A row with several requests of this motive is listed once.
    for (const LinhaPorConverter &l : LeLinhasPorConverter(destino))
        if (l.motivo == MotivoLinhaPorConverter::Concluir && !r.contains(l.seccao))
            r << l.seccao;
    OrdenaPelaListaTabelas(r);
    return r;
}

OrdemConclusao LeOrdemConclusao(Ligacao &destino, const QString &copia)
{
    const QStringList outras = SeccoesDeOutraCopia(destino, copia);
    OrdemConclusao o = Ordem(LinhasPorConcluir(destino), outras);
    // Keys no row of the list offers cannot be asked of the user.
    for (const QString &s : outras)
        if (PosicaoLinhaTabelas(s) != ForaDaLista)
            o.deOutraCopia << s;
    OrdenaPelaListaTabelas(o.deOutraCopia);
    return o;
}

bool LinhaPodeComecar(Ligacao &destino, Ligacao &staging, const QString &chave)
{
    const QStringList porConcluir = LinhasPorConcluir(destino);
    const QString k = chave.trimmed().toUpper();
    // The first unfinished row is the one to run now, whatever else stands.
    if (!porConcluir.isEmpty() && porConcluir.first() == k)
        return true;
    if (porConcluir.isEmpty()) {
        const QStringList pedidas = LinhasPedidasQueLe(destino, k);
        const QStringList daCopia = LinhasEmFaltaNaCopia(destino, staging, k);
        if (pedidas.isEmpty() && daCopia.isEmpty())
            return true;
        // A row both asked again and missing from the copy is named once, and the earliest in the
        // list comes first.
        QStringList antes = pedidas + daCopia;
        antes.removeDuplicates();
        OrdenaPelaListaTabelas(antes);
        // Asked until they have converted, so that no later message forgets
        // them: the row, and those that must take their part of this copy first.
        PreparaLinhasPorConverter(destino);
        // The refused row is itself kept as asked, waiting on the first of the rows it reads, so
        // that it is named again once they have run.
        PedeLinhaPorConverter(destino, k, antes.first(), MotivoLinhaPorConverter::Esperou, {});
        // Each row whose output is missing from the copy is asked to convert again, naming this
        // row as the one that needs it.
        for (const QString &l : daCopia)
            PedeLinhaPorConverter(destino, l, k, MotivoLinhaPorConverter::NovaCopia, {});
        RecusaLinha(k, MotivoLeitura(antes));
        return false;
    }
    // The copy identity is read from staging, so rows converted from an earlier copy are known.
    const QStringList outras = SeccoesDeOutraCopia(destino, LeIdentidadeCopia(staging));
    // Above the first unfinished row, what must run again after a new copy runs in list order.
    if (outras.contains(k) && PosicaoLinhaTabelas(k) < PosicaoLinhaTabelas(porConcluir.first()))
        return true;
    // Any other row waits for the unfinished rows, and for the rows of another copy above the last
    // of them.
    RecusaLinha(k, MotivoEspera(Ordem(porConcluir, outras)));
    return false;
}

void RegistaInicioLinha(Ligacao &destino, const QString &chave)
{
    // Kept as a request with the Concluir motive; RegistaFimLinha withdraws it when the row
    // reaches its end.
    PedeConclusao(destino, chave);
}

void RegistaFimLinha(Ligacao &destino, const QString &chave)
{
    RetiraConclusao(destino, chave);
}

QString TextoOrdemConclusao(const OrdemConclusao &o, const QString &depois)
{
    // Nothing unfinished and nothing of another copy gives an empty text, which callers can take
    // as nothing to ask.
    if (o.Vazia())
        return {};
    if (o.eliminar)
        return InterrompidaECopiada(o) + QStringLiteral(" Execute, ") + ComAOpcao() + QStringLiteral(", estas linhas, ")
               + depois + QLatin1Char(':') + ListaLinhasTabelas(o.linhas);
    if (o.porConcluir.size() == 1)
        return QStringLiteral("A conversão desta linha foi interrompida antes do fim; converta-a de novo, até ao fim, ")
               + depois + QLatin1Char(':') + ListaLinhasTabelas(o.linhas);
    return QStringLiteral("A conversão destas linhas foi interrompida antes do fim; converta-as de novo, até ao fim e pela "
                          "ordem da lista, ")
           + depois + QLatin1Char(':') + ListaLinhasTabelas(o.linhas);
}

bool ExigeLinhasConcluidas(Ligacao &destino, const QString &comando, const QString &chave)
{
    // A connection that did not open is said so by its own first statement.
    if (!destino.EstaAberta())
        return true;
    if (LinhasPorConcluir(destino).isEmpty()) {
        const QStringList antes = LinhasPedidasQueLe(destino, chave);
        if (antes.isEmpty())
            return true;
        RecusaComando(comando, QStringLiteral("Uma eliminação de registos convertidos pediu que estas linhas fossem "
                                              "convertidas de novo, e este comando lê o que elas convertem. Converta-as "
                                              "primeiro, até ao fim e pela ordem da lista:")
                                   + ListaLinhasTabelas(antes));
        return false;
    }
    // If the staging connection does not open, the copy stays empty and only the unfinished rows
    // are listed, without the delete option.
    QString copia;
    {
        const JanelaConversor &j = frmConversor();
        Ligacao staging;
        // The staging database is named from the main window's database with the "ZD_" prefix,
        // opened just to read its copy identity and then closed.
        if (AbreLigacaoSQL(staging, j.Servidor(), QStringLiteral("ZD_") + j.BaseDados(), j.Login(), j.Password(),
                           QStringLiteral("SQL"), 30, 15, true))
            copia = LeIdentidadeCopia(staging);
        staging.Fecha();
    }
    // The command is always refused here, since at least one row stands unfinished.
    RecusaComando(comando, TextoOrdemConclusao(LeOrdemConclusao(destino, copia), QStringLiteral("antes deste comando")));
    return false;
}
