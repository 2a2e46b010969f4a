/*
 * Routes what conversion rows tell the user either straight out or into the current run's memory,
 * and composes that memory into the run's closing texts. Each recording function asks
 * MemoriaExecucao::Actual(). When it is null, the message goes to the report and a box at once.
 * Otherwise refusals, stops, delete requests and deleted allocations are kept, keys trimmed and
 * upper-cased, and a later RegistaConversao drops what that row's conversion settled. At the end,
 * RelataPedidosFimExecucao writes the report lines and TextoFimExecucao builds the closing
 * message. Rows are shown by their text in the table list, found by matching keys against each
 * row's destination with case and spaces ignored.
 */
#include "exactlyonce/AvisosExecucao.h"

#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "exactlyonce/MemoriaExecucao.h"

#include <algorithm>

namespace {

// Scans every row of the table list, comparing trimmed, upper-cased destinations; the first match
// wins and -1 means no row. Each call walks the whole list, and the sort below makes two calls per
// comparison.
int LinhaDaChave(const QString &chave)
{
    const JanelaConversor &janela = frmConversor();
    const QString procurada = chave.trimmed().toUpper();
    const int linhas = janela.NumeroLinhasTabelas();
    for (int l = 0; l < linhas; ++l)
        if (janela.DestinoLinhaTabelas(l).trimmed().toUpper() == procurada)
            return l;
    return -1;
}

} // namespace

void OrdenaPelaListaTabelas(QStringList &chaves)
{
    // Stable, so keys at the same position keep the order they came in. Several sections with no
    // row, all at ForaDaLista, are one such case.
    std::stable_sort(chaves.begin(), chaves.end(),
                     [](const QString &a, const QString &b) { return PosicaoLinhaTabelas(a) < PosicaoLinhaTabelas(b); });
}

QString ListaEmLinhas(const QStringList &textos)
{
    QString r;
    // Each text gets a leading newline and two spaces, so the result follows its heading on new
    // lines and an empty list adds nothing.
    for (const QString &t : textos)
        r += QStringLiteral("\n  ") + t;
    return r;
}

QString ListaLinhasTabelas(const QStringList &chaves)
{
    QString r;
    for (const QString &c : chaves)
        r += QStringLiteral("\n  ") + NomeLinhaTabelas(c);
    return r;
}

QString OpcaoEliminar()
{
    return QStringLiteral("\"Eliminar os registos existentes na tabela destino\"");
}

QString NomeLinhaTabelas(const QString &chave)
{
    const int l = LinhaDaChave(chave);
    // With no row in the list, the section is named by its key trimmed and upper-cased, the same
    // form the memory stores.
    return l < 0 ? chave.trimmed().toUpper() : frmConversor().TextoLinhaTabelas(l).trimmed();
}

int PosicaoLinhaTabelas(const QString &chave)
{
    const int l = LinhaDaChave(chave);
    // ForaDaLista sorts every section without a row after all the listed ones.
    return l < 0 ? ForaDaLista : l;
}

void RecusaLinha(const QString &chave, const QString &motivo)
{
    // A single text leaves variasLinhas empty, so the closing message groups such refusals by this
    // text itself.
    RecusaLinha(chave, MotivoRecusa{motivo, QString(), {}});
}

void RecusaLinha(const QString &chave, const MotivoRecusa &motivo)
{
    const QString linha = NomeLinhaTabelas(chave);
    MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    if (memoria) {
        // A master row goes through two converters: one line for the row.
        const QString k = chave.trimmed().toUpper();
        // Inside a run, only the first refusal of a key is kept; a later one returns before even
        // the report line.
        if (std::any_of(memoria->recusas.begin(), memoria->recusas.end(),
                        [&](const MemoriaExecucao::Recusa &r) { return r.chave == k; }))
            return;
        QStringList primeiro;
        for (const QString &p : motivo.primeiro)
            primeiro << p.trimmed().toUpper();
        // The rows to run first are stored in key form, so they compare with keys held in memory
        // and in the order to conclude.
        memoria->recusas.push_back({k, linha, motivo.umaLinha, motivo.variasLinhas, primeiro});
    }
    // Written inside a run as well; only the box waits for the run's end.
    EscreveRelatorio(QStringLiteral("Não Convertido-> ") + linha + QStringLiteral(": ") + motivo.umaLinha);
    if (!memoria)
        frmConversor().Mensagem(QStringLiteral("Linha não convertida: ") + linha + QStringLiteral("\n")
                                    + motivo.umaLinha,
                                JanelaConversor::Icone::Exclamacao);
}

void RecusaComando(const QString &comando, const QString &motivo)
{
    TerminaAntesDoInicio(QStringLiteral("Não executado: ") + comando + QStringLiteral(".\n") + motivo,
                         JanelaConversor::Icone::Exclamacao);
}

void RegistaParagem(const QString &chave, const QString &motivo)
{
    MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    if (!memoria)
        return;
    // Run twice in a run, the row is said once, where it stopped last.
    const QString linha = NomeLinhaTabelas(chave);
    // Compared by displayed name, so the same row given with a different key case counts once. The
    // kept entry is the latest one.
    std::erase_if(memoria->paragens, [&](const auto &p) { return p.linha == linha; });
    memoria->paragens.push_back({linha, motivo});
}

QString OpcaoEliminarUmaVez(const QString &texto)
{
    const QString nome = QStringLiteral("a opção ") + OpcaoEliminar();
    // Example: with the option phrase in two parts, the first mention stays whole and every later
    // one becomes essa opção. With no mention, the text comes back unchanged.
    const qsizetype primeira = texto.indexOf(nome);
    if (primeira < 0)
        return texto;
    const qsizetype depois = primeira + nome.size();
    return texto.left(depois) + QString(texto.mid(depois)).replace(nome, QStringLiteral("essa opção"));
}

namespace {

QString TextoPedeEliminacao(const QString &linha, const QString &leitora)
{
    return QStringLiteral("Converter de Novo-> ") + linha
           + QStringLiteral(": converteu registos de uma cópia anterior dos ficheiros DBF que ") + leitora
           + QStringLiteral(" também lê; execute-a também com a opção ") + OpcaoEliminar() + QLatin1Char('.');
}

// The rows asked for one motive, each once, in the table list's order.
QStringList LinhasPedidas(const std::vector<LinhaPorConverter> &pendentes, MotivoLinhaPorConverter motivo,
                          QString LinhaPorConverter::*campo)
{
    QStringList chaves;
    // Duplicates are dropped on the raw field value before sorting; then each key becomes the
    // row's displayed name.
    for (const LinhaPorConverter &p : pendentes)
        if (p.motivo == motivo && !chaves.contains(p.*campo))
            chaves << p.*campo;
    OrdenaPelaListaTabelas(chaves);
    QStringList linhas;
    for (const QString &c : std::as_const(chaves))
        linhas << NomeLinhaTabelas(c);
    return linhas;
}

// The requests of one row, as the list shows it.
std::vector<LinhaPorConverter> PedidosDaLinha(const std::vector<LinhaPorConverter> &pendentes, const QString &linha)
{
    std::vector<LinhaPorConverter> r;
    for (const LinhaPorConverter &p : pendentes)
        if (NomeLinhaTabelas(p.seccao) == linha)
            r.push_back(p);
    return r;
}

// The refused rows under their motive, each motive once, in the order met:
// a row alone in the words for it, several in the words for several.
QStringList RecusasPorMotivo(const std::vector<MemoriaExecucao::Recusa> &recusas)
{
    struct Grupo {
        QString motivo;
        std::vector<const MemoriaExecucao::Recusa *> recusas;
        QStringList primeiro;
    };
    std::vector<Grupo> grupos;
    for (const auto &r : recusas) {
        // The several-row text is the grouping key; a refusal given as one text groups by that
        // text. Example: three rows refused with the same variasLinhas form one group listing all
        // three.
        const QString motivo = r.variasLinhas.isEmpty() ? r.motivo : r.variasLinhas;
        auto g = std::find_if(grupos.begin(), grupos.end(), [&](const Grupo &x) { return x.motivo == motivo; });
        if (g == grupos.end())
            g = grupos.insert(grupos.end(), Grupo{motivo, {}, {}});
        g->recusas.push_back(&r);
        for (const QString &p : r.primeiro)
            if (!g->primeiro.contains(p))
                g->primeiro << p;
    }
    QStringList partes;
    for (Grupo &g : grupos) {
        QStringList linhas;
        for (const auto *r : g.recusas)
            linhas << r->linha;
        // A row alone in its group uses its own umaLinha, the whole one-row wording, not the group
        // text.
        if (g.recusas.size() == 1) {
            partes << QStringLiteral("Linha não convertida:") + ListaEmLinhas(linhas) + QLatin1Char('\n') + g.recusas.front()->motivo;
            continue;
        }
        QString texto = QStringLiteral("Linhas não convertidas:") + ListaEmLinhas(linhas) + QLatin1Char('\n') + g.motivo;
        // The rows to run first are merged over the group, sorted by the list, and listed after
        // the motive.
        if (!g.primeiro.isEmpty()) {
            OrdenaPelaListaTabelas(g.primeiro);
            texto += ListaLinhasTabelas(g.primeiro);
            // Example: refusals of A and B with primeiro [A] list A to run first. Since B is not
            // among those rows, Depois as restantes is added.
            if (std::any_of(g.recusas.begin(), g.recusas.end(), [&](const auto *r) { return !g.primeiro.contains(r->chave); }))
                texto += QStringLiteral("\nDepois as restantes.");
        }
        partes << texto;
    }
    return partes;
}

} // namespace

void PedeEliminacao(const QStringList &chaves, const QString &chaveQueLe)
{
    MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    const QString leitora = NomeLinhaTabelas(chaveQueLe);
    // Outside a run, each key's line is reported at once. Inside one, it is queued once per key,
    // and a conversion with the delete option can still drop it before the end.
    for (const QString &c : chaves) {
        const QString k = c.trimmed().toUpper();
        const QString linha = NomeLinhaTabelas(k);
        // Inside a run, said at its end: the run may convert the row meanwhile.
        if (!memoria)
            EscreveRelatorio(TextoPedeEliminacao(linha, leitora));
        else if (std::none_of(memoria->porEliminar.begin(), memoria->porEliminar.end(),
                              [&](const auto &p) { return p.chave == k; }))
            memoria->porEliminar.push_back({k, linha, leitora});
    }
}

void RegistaAtribuicoesEliminadas(const QString &chave)
{
    MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    if (!memoria)
        return;
    const QString linha = NomeLinhaTabelas(chave);
    // Stored by displayed name, each name once.
    if (!memoria->atribuicoesEliminadas.contains(linha))
        memoria->atribuicoesEliminadas << linha;
}

void RegistaConversao(const QString &chave, bool eliminar)
{
    MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    if (!memoria)
        return;
    const QString k = chave.trimmed().toUpper();
    // Refused while another row was unfinished, it ran once that one finished.
    std::erase_if(memoria->recusas, [&](const auto &r) { return r.chave == k; });
    // Only a conversion with the delete option settles a pending delete request for the row.
    if (eliminar)
        std::erase_if(memoria->porEliminar, [&](const auto &p) { return p.chave == k; });
}

void RelataPedidosFimExecucao(const std::vector<LinhaPorConverter> &pendentes, const OrdemConclusao &ordem,
                              const std::vector<TrabalhoPorRefazer> &trabalhos)
{
    // Written first: the report shows its newest line on top, so this work ends up below the row
    // requests.
    RelataTrabalhosPorRefazer(trabalhos);
    // Keys already asked for with their reader are skipped below, so a row from another copy is
    // not asked for twice.
    QStringList ditas;
    if (const MemoriaExecucao *memoria = MemoriaExecucao::Actual())
        for (const auto &p : memoria->porEliminar) {
            EscreveRelatorio(TextoPedeEliminacao(p.linha, p.leitora));
            ditas << p.chave;
        }
    for (const QString &c : ordem.deOutraCopia)
        if (!ditas.contains(c))
            EscreveRelatorio(QStringLiteral("Converter de Novo-> ") + NomeLinhaTabelas(c)
                             + QStringLiteral(": converteu registos de uma cópia anterior dos ficheiros DBF; converta-a "
                                              "de novo com a opção ")
                             + OpcaoEliminar() + QLatin1Char('.'));
    // A line per row asked, naming the rows that asked (in the words for one
    // and for several): in order, the oldest motive lowest.
    const struct {
        MotivoLinhaPorConverter motivo;
        const char *antes[2], *depois[2];
    } pedidos[] = {
        {MotivoLinhaPorConverter::Eliminados,
         {": a eliminação de registos de ", ": as eliminações de registos de "},
         {" levou o que converteu; converta-a de novo, até ao fim, antes das linhas que o lêem.",
          " levaram o que converteu; converta-a de novo, até ao fim, antes das linhas que o lêem."}},
        {MotivoLinhaPorConverter::NovaCopia,
         {": os ficheiros DBF foram copiados de novo e a base de dados intermédia não tem o que esta linha lá deixa "
          "para ",
          ": os ficheiros DBF foram copiados de novo e a base de dados intermédia não tem o que esta linha lá deixa "
          "para "},
         {"; converta-a de novo antes dessa linha.", "; converta-a de novo antes dessas linhas."}},
        {MotivoLinhaPorConverter::Esperou,
         {": não foi convertida porque lê o que ", ": não foi convertida porque lê o que "},
         {" ainda tinha de converter de novo; converta-a depois dessa linha.",
          " ainda tinham de converter de novo; converta-a depois dessas linhas."}},
        {MotivoLinhaPorConverter::Atribuicoes,
         {": foram eliminadas atribuições que converteu com os documentos de ",
          ": foram eliminadas atribuições que converteu com os documentos de "},
         {".", "."}},
        {MotivoLinhaPorConverter::LinhasRetomadas,
         {": as linhas que lançou voltaram aos documentos de ", ": as linhas que lançou voltaram aos documentos de "},
         {"; converta-a de novo para as que eles não tomarem.", "; converta-a de novo para as que eles não tomarem."}},
    };
    for (const auto &p : pedidos)
        for (const QString &linha : LinhasPedidas(pendentes, p.motivo, &LinhaPorConverter::seccao)) {
            // The requesting rows come only from this row's requests with the same motive.
            const QStringList por = LinhasPedidas(PedidosDaLinha(pendentes, linha), p.motivo, &LinhaPorConverter::pedidaPor);
            // Example: requested by one row, n is 0 and the singular wording is used; by two, n is
            // 1.
            const std::size_t n = por.size() == 1 ? 0 : 1;
            EscreveRelatorio(QStringLiteral("Converter de Novo-> ") + linha + QString::fromUtf8(p.antes[n]) + ListaComE(por)
                             + QString::fromUtf8(p.depois[n]));
        }
    // Last, so that it stands first: the report's newest line is on top.
    QString antes = QStringLiteral("converta-a de novo, até ao fim, antes das outras linhas.");
    // With the delete option, the tail names every row of ordem.linhas and asks for them to run in
    // list order with that option.
    if (ordem.eliminar) {
        QStringList nomes;
        for (const QString &c : ordem.linhas)
            nomes << NomeLinhaTabelas(c);
        antes = QStringLiteral("os ficheiros DBF foram depois copiados de novo; execute, pela ordem da lista e com a "
                               "opção ")
                + OpcaoEliminar() + QStringLiteral(", estas linhas: ") + ListaComE(nomes)
                + QLatin1Char('.');
    }
    for (const QString &c : ordem.porConcluir)
        EscreveRelatorio(QStringLiteral("Converter de Novo-> ") + NomeLinhaTabelas(c)
                         + QStringLiteral(": a sua conversão foi interrompida antes do fim; ") + antes);
}

QString TextoFimExecucao(const std::vector<LinhaPorConverter> &pendentes, const OrdemConclusao &ordem,
                         const std::vector<TrabalhoPorRefazer> &trabalhos)
{
    const MemoriaExecucao *memoria = MemoriaExecucao::Actual();
    // Outside a run there is no memory, and so nothing to add.
    if (!memoria)
        return {};
    QStringList partes;
    // First: until these have converted to their end, every other row refuses.
    if (!ordem.Vazia())
        partes << TextoOrdemConclusao(ordem, QStringLiteral("antes das outras"));
    // Then what other rows read of: so that the first row named is one that runs.
    const QStringList eliminadas =
        LinhasPedidas(pendentes, MotivoLinhaPorConverter::Eliminados, &LinhaPorConverter::seccao);
    if (!eliminadas.isEmpty()) {
        QStringList quem;
        for (const QString &l :
             LinhasPedidas(pendentes, MotivoLinhaPorConverter::Eliminados, &LinhaPorConverter::pedidaPor))
            quem << QLatin1Char('"') + l + QLatin1Char('"');
        // Singular or plural wording is chosen separately for the deleting rows and for the rows
        // to convert.
        partes << (quem.size() == 1 ? QStringLiteral("A eliminação de registos de ")
                                    : QStringLiteral("As eliminações de registos de "))
                      + ListaComE(quem) + (quem.size() == 1 ? QStringLiteral(" levou") : QStringLiteral(" levaram"))
                      + QStringLiteral(" também o que ")
                      + (eliminadas.size() == 1 ? QStringLiteral("esta linha tinha convertido; converta-a")
                                                : QStringLiteral("estas linhas tinham convertido; converta-as"))
                      + QStringLiteral(" de novo, até ao fim, antes das que o lêem:") + ListaEmLinhas(eliminadas);
    }
    const QStringList daCopia =
        LinhasPedidas(pendentes, MotivoLinhaPorConverter::NovaCopia, &LinhaPorConverter::seccao);
    if (!daCopia.isEmpty())
        partes << QStringLiteral("Os ficheiros DBF foram copiados de novo e a base de dados intermédia não tem o que ")
                      + (daCopia.size() == 1 ? QStringLiteral("esta linha lá deixa para outras; converta-a")
                                             : QStringLiteral("estas linhas lá deixam para outras; converta-as"))
                      + QStringLiteral(" de novo, até ao fim, antes das que o lêem:") + ListaEmLinhas(daCopia);
    // Rows holding data from an earlier copy: those queued by PedeEliminacao plus those the order
    // to conclude names, each once, in list order.
    QStringList deOutraCopia;
    for (const auto &p : memoria->porEliminar)
        if (!deOutraCopia.contains(p.chave))
            deOutraCopia << p.chave;
    for (const QString &c : ordem.deOutraCopia)
        if (!deOutraCopia.contains(c))
            deOutraCopia << c;
    OrdenaPelaListaTabelas(deOutraCopia);
    if (!deOutraCopia.isEmpty())
        partes << QStringLiteral("Os ficheiros DBF foram copiados de novo para a base de dados intermédia depois da "
                                 "conversão ")
                      + (deOutraCopia.size() == 1 ? QStringLiteral("desta linha: converta-a") : QStringLiteral("destas linhas: converta-as"))
                      + QStringLiteral(" de novo, pela ordem da lista e com a opção ") + OpcaoEliminar()
                      + QLatin1Char(':') + ListaLinhasTabelas(deOutraCopia);
    // The rows the refusals below ask to run first, before the refused ones
    // that they name: a message's first row is one that then runs.
    QStringList nomeadas = ordem.linhas + deOutraCopia;
    for (const LinhaPorConverter &p : pendentes)
        if (p.motivo == MotivoLinhaPorConverter::Eliminados || p.motivo == MotivoLinhaPorConverter::NovaCopia)
            nomeadas << p.seccao;
    QStringList primeiro;
    for (const auto &r : memoria->recusas)
        for (const QString &p : r.primeiro)
            if (!nomeadas.contains(p) && !primeiro.contains(p))
                primeiro << p;
    OrdenaPelaListaTabelas(primeiro);
    if (!primeiro.isEmpty())
        partes << QStringLiteral("Converta primeiro, até ao fim e pela ordem da lista:") + ListaLinhasTabelas(primeiro);
    const QStringList esperaram =
        LinhasPedidas(pendentes, MotivoLinhaPorConverter::Esperou, &LinhaPorConverter::seccao);
    if (!esperaram.isEmpty())
        partes << (esperaram.size() == 1
                       ? QStringLiteral("Esta linha não foi convertida por ler o que outra linha tinha de converter de "
                                        "novo; converta-a depois dessa:")
                       : QStringLiteral("Estas linhas não foram convertidas por lerem o que outras linhas tinham de "
                                        "converter de novo; converta-as depois dessas, pela ordem da lista:"))
                      + ListaEmLinhas(esperaram);
    // Those are said there, and asked until they convert.
    std::vector<MemoriaExecucao::Recusa> recusas = memoria->recusas;
    // Refused rows that also waited are said in the waiting part. esperaram holds names, so they
    // are compared with each refusal's displayed name.
    std::erase_if(recusas, [&](const MemoriaExecucao::Recusa &r) { return esperaram.contains(r.linha); });
    for (const QString &p : RecusasPorMotivo(recusas))
        partes << p;
    // Each stop appears once, with the motive it last recorded.
    for (const auto &p : memoria->paragens)
        partes << QStringLiteral("A conversão de \"") + p.linha + QStringLiteral("\" parou antes do fim: ") + p.motivo;
    // Allocations removed by this run, or by an earlier one whose allocation
    // rows have not converted again since.
    QStringList comAtribuicoes = memoria->atribuicoesEliminadas;
    // The requesting rows of pending allocation requests are added to those this run recorded,
    // each name once.
    for (const QString &l : LinhasPedidas(pendentes, MotivoLinhaPorConverter::Atribuicoes, &LinhaPorConverter::pedidaPor))
        if (!comAtribuicoes.contains(l))
            comAtribuicoes << l;
    if (!comAtribuicoes.isEmpty()) {
        QString texto = QStringLiteral("Foram eliminadas atribuições com os documentos de:") + ListaEmLinhas(comAtribuicoes);
        const QStringList porConverter =
            LinhasPedidas(pendentes, MotivoLinhaPorConverter::Atribuicoes, &LinhaPorConverter::seccao);
        // The rows to convert again are listed only when pending requests name some.
        if (!porConverter.isEmpty())
            texto += QStringLiteral("\nConverta de novo:") + ListaEmLinhas(porConverter);
        partes << texto;
    }
    const QStringList retomadas =
        LinhasPedidas(pendentes, MotivoLinhaPorConverter::LinhasRetomadas, &LinhaPorConverter::seccao);
    if (!retomadas.isEmpty())
        partes << QStringLiteral("Linhas de produtos lançadas como inconsistências voltaram aos documentos de:")
                      + ListaEmLinhas(LinhasPedidas(pendentes, MotivoLinhaPorConverter::LinhasRetomadas,
                                            &LinhaPorConverter::pedidaPor))
                      + QStringLiteral("\nConverta de novo:") + ListaEmLinhas(retomadas);
    // Last: they come after the rows, on what the rows convert again.
    if (const QString fora = TextoTrabalhosPorRefazer(trabalhos); !fora.isEmpty())
        partes << fora;
    // Parts are separated by a blank line; the delete option is then spelled out only at its first
    // mention.
    return OpcaoEliminarUmaVez(partes.join(QStringLiteral("\n\n")));
}
