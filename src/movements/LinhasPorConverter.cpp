/*
 * Files each unconverted ZdPr03 line, read in NumRegisto-ordered pages, under hashed names of the
 * documents that may take it, then sorts the entries by name so that one document's lines form one
 * range found by halves. Loading waits for the first Linhas, Tem or Abandona, which calls Carrega.
 * Each ask moves the name's waiting entries to the front and marks the rest Largada, so later asks
 * stop sooner. Posting and refusal states are one byte per NumRegisto between the lowest and
 * highest filed line, and refusals also go to the run's memory, seen by other instances through
 * MemoriaExecucao::Actual().
 */
#include "movements/LinhasPorConverter.h"

#include "common/CamposOrigem.h"
#include "common/Texto.h"
#include "db/Dialecto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/MemoriaExecucao.h"
#include "movements/DocumentosDaChave.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <utility>

const QString LinhasPorConverter::SemValor = QStringLiteral("\x1e");
// Not const, and a value below 1 is read as 1 by Carrega's std::max.
int LinhasPorConverter::porLeitura = 5000;

namespace {

// No line has this number (the read starts past it): an entry dropped.
constexpr int32_t Largada = INT32_MIN;

// False when no run memory is current; otherwise true only for a line that some Recusadas call of
// this run inserted.
bool RecusadaNaExecucao(int32_t numRegisto)
{
    const MemoriaExecucao *m = MemoriaExecucao::Actual();
    return m && m->linhasRecusadas.count(numRegisto) > 0;
}

} // namespace

LinhasPorConverter::LinhasPorConverter(Ligacao &staging, Donos donos, Variantes variantes)
    : staging_(staging), donos_(std::move(donos)), variantes_(std::move(variantes))
{
}

// SemValor is kept as it is, not folded by ChaveComoBD, so a Null column stays apart from every
// stored value; each value ends with a separator, so {"ab","c"} and {"a","bc"} give different
// names.
QString ChaveLinhas(const QStringList &valores)
{
    QString chave;
    for (const QString &v : valores)
        chave += (v == LinhasPorConverter::SemValor ? v : ChaveComoBD(v)) + QLatin1Char('\x1f');
    return chave;
}

QStringList ValorEQualquer(const QString &valor)
{
    // Example: "  " gives {""} only, "12" gives {"12", ""}, and SemValor gives {SemValor, ""}, so
    // a line's Null column is still matched by a document's blank one.
    if (valor.trimmed().isEmpty() && valor != LinhasPorConverter::SemValor)
        return {QString()};
    return {valor, QString()};
}

LinhasPorConverter::Nome LinhasPorConverter::NomeDe(const QString &dono)
{
    // Two hashes of the same text under different seeds, the second cut to 32 bits; Nome orders by
    // the 64-bit part first.
    return {static_cast<uint64_t>(qHash(dono, 0x9e3779b97f4a7c15ULL)),
            static_cast<uint32_t>(qHash(dono, 0x2545f4914f6cdd1dULL))};
}

void LinhasPorConverter::Carrega()
{
    // Set before anything can return, so an absent table or an empty read still counts as loaded
    // and Espera never loads again.
    carregado_ = true;
    const QString tabela = QStringLiteral("ZdPr03");
    if (!staging_.ExisteTabela(tabela))
        return;
    // A copy of a file without one of these columns: no line has a value there.
    QString colunas = QStringLiteral("NumRegisto,Data,Num1");
    {
        Registos campos;
        // A query that returns no rows, read only for its column list; a missing column is
        // selected as Null and so reads as SemValor.
        campos.Abre(staging_, QStringLiteral("select * from ZdPr03 where 1=0"));
        for (const char *c : {"Clie", "Forn", "Num2", "Num3", "Tipo"}) {
            const QString coluna = QString::fromLatin1(c);
            colunas += QLatin1Char(',') + (campos.TemCampo(coluna) ? coluna : QStringLiteral("Null"));
        }
    }
    // So many at a time, each read after the last number of the one before.
    const int n = std::max(1, porLeitura);
    const Dialecto &d = staging_.dialecto();
    // Null key columns become SemValor, so they match no stored value; the date is read as plain
    // text.
    auto valor = [](const QVariant &v) { return v.isNull() ? SemValor : TextoDeValor(v); };
    auto leTodas = [&](const QString &filtro, const std::function<void(const LinhaDaChave &)> &cadaLinha) {
        const QString sql = QStringLiteral("Select ") + d.Top(n) + colunas + QStringLiteral(" from ZdPr03") + d.NoLock()
                            + QStringLiteral(" where Convertido='N' and NumRegisto>?")
                            + (filtro.isEmpty() ? QString() : QStringLiteral(" and (") + filtro + QLatin1Char(')'))
                            + QStringLiteral(" order by NumRegisto") + d.Limite(n);
        LinhaDaChave l;
        for (int32_t ultimo = INT32_MIN;;) {
            const auto linhas = staging_.Preparado(sql).Consulta({QVariant(ultimo)});
            for (const std::vector<QVariant> &v : linhas) {
                l.numRegisto = v[0].toInt();
                l.data = TextoDeValor(v[1]);
                l.num1 = valor(v[2]);
                l.clie = valor(v[3]);
                l.forn = valor(v[4]);
                l.num2 = valor(v[5]);
                l.num3 = valor(v[6]);
                l.tipo = valor(v[7]);
                cadaLinha(l);
                ultimo = l.numRegisto;
            }
            if (linhas.size() < static_cast<std::size_t>(n))
                break;
        }
    };

    QStringList nomes, variantes;
    // What the rows that may ask for more than their lines' own names ask
    // for, read first (few rows, if any): the lines' other names are never asked.
    std::vector<Nome> pedidos;
    // An empty list, whether there is no callback or no row asks for anything, makes the main read
    // skip variantes_.nomes entirely.
    if (variantes_.pedidos) {
        leTodas(variantes_.filtroPedidos, [&](const LinhaDaChave &l) {
            nomes.clear();
            variantes_.pedidos(l, nomes);
            for (const QString &nome : std::as_const(nomes))
                pedidos.push_back(NomeDe(nome));
        });
        // Sorted and deduplicated so that each variant name is checked by binary_search.
        std::sort(pedidos.begin(), pedidos.end());
        pedidos.erase(std::unique(pedidos.begin(), pedidos.end()), pedidos.end());
    }
    // Room for a name a line at once: a vector grown by doubling would hold
    // twice the lines' room, and once more while it moves.
    {
        // One entry per unconverted line; a line filed under several names still grows the vector
        // past this.
        const auto contagem = staging_.Preparado(QStringLiteral("Select Count(*) as MContagem from ZdPr03")
                                                 + d.NoLock() + QStringLiteral(" where Convertido='N'"))
                                  .Consulta({});
        if (!contagem.empty())
            entradas_.reserve(static_cast<std::size_t>(std::max<qlonglong>(0, contagem.front()[0].toLongLong())));
    }
    // The lines come in NumRegisto order: the first filed is the lowest.
    int32_t ultima = 0;
    bool primeira = true;
    leTodas(QString(), [&](const LinhaDaChave &l) {
        nomes.clear();
        donos_(l, nomes);
        // Duplicates are dropped, so combinations that reach one document file the line once;
        // proprios counts only the line's own names, which are always filed.
        nomes.removeDuplicates();
        const qsizetype proprios = nomes.size();
        if (!pedidos.empty()) {
            variantes.clear();
            variantes_.nomes(l, variantes);
            for (const QString &v : std::as_const(variantes))
                if (!nomes.contains(v))
                    nomes << v;
        }
        bool arquivada = false;
        for (qsizetype i = 0; i < nomes.size(); ++i) {
            const Nome nome = NomeDe(nomes[i]);
            // A variant name is filed only when some row asked for it.
            if (i >= proprios && !std::binary_search(pedidos.begin(), pedidos.end(), nome))
                continue;
            entradas_.push_back({nome, l.numRegisto});
            arquivada = true;
        }
        // A line filed under no name leaves primeira_ and ultima untouched, so the state bytes
        // span only filed lines.
        if (!arquivada)
            return;
        if (std::exchange(primeira, false))
            primeira_ = l.numRegisto;
        ultima = l.numRegisto;
    });
    // Releases the asked names' memory before the sort.
    std::vector<Nome>().swap(pedidos);
    // By name, then NumRegisto; Espera's lower_bound uses only the name order.
    std::sort(entradas_.begin(), entradas_.end(), [](const Entrada &a, const Entrada &b) {
        return a.nome == b.nome ? a.numRegisto < b.numRegisto : a.nome < b.nome;
    });
    // Shrunk only when more than a quarter of the room is unused, e.g. 1000 entries in room for
    // 1300.
    if (entradas_.capacity() > entradas_.size() + entradas_.size() / 4)
        entradas_.shrink_to_fit();
    // Spans the lowest to the highest filed NumRegisto, computed in 64 bits: 100 to 104 gives five
    // bytes, all PorLancar. With no entries estados_ stays empty and every EstadoDe gives
    // PorLancar.
    if (!entradas_.empty())
        estados_.assign(static_cast<std::size_t>(static_cast<int64_t>(ultima) - primeira_ + 1), PorLancar);
}

std::pair<std::vector<LinhasPorConverter::Entrada>::iterator, std::vector<LinhasPorConverter::Entrada>::iterator>
LinhasPorConverter::Espera(const QString &dono, const std::function<bool(int32_t)> &espera)
{
    if (!carregado_)
        Carrega();
    const Nome nome = NomeDe(dono);
    const auto inicio = std::lower_bound(entradas_.begin(), entradas_.end(), nome,
                                         [](const Entrada &e, const Nome &n) { return e.nome < n; });
    // The waiting lines move to the front, in their order; the rest are
    // dropped for good, and the next ask stops where they begin.
    auto escrita = inicio, it = inicio;
    // Walks only the name's live entries, since an earlier ask left its dropped ones as Largada
    // right after them. Example: entries 5, 7, 9 with 7 no longer waiting become 5, 9 and one
    // Largada, and the next ask reads two.
    for (; it != entradas_.end() && it->nome == nome && it->numRegisto != Largada; ++it)
        if (espera(it->numRegisto))
            *escrita++ = *it;
    // Dropped entries keep their name, so the vector's name order, and the lower_bound above,
    // still hold.
    std::for_each(escrita, it, [](Entrada &e) { e.numRegisto = Largada; });
    return {inicio, escrita};
}

LinhasPorConverter::Estado LinhasPorConverter::EstadoDe(int32_t numRegisto) const
{
    // A number outside the filed span, or any number when nothing was filed, reads as PorLancar.
    const int64_t i = static_cast<int64_t>(numRegisto) - primeira_;
    if (i < 0 || i >= static_cast<int64_t>(estados_.size()))
        return PorLancar;
    return static_cast<Estado>(estados_[static_cast<std::size_t>(i)]);
}

void LinhasPorConverter::Marca(const std::vector<int32_t> &numeros, Estado estado)
{
    // Numbers outside the filed span are ignored: such lines were never filed, so no name hands
    // them out.
    for (int32_t n : numeros) {
        const int64_t i = static_cast<int64_t>(n) - primeira_;
        if (i >= 0 && i < static_cast<int64_t>(estados_.size()))
            estados_[static_cast<std::size_t>(i)] = estado;
    }
}

std::vector<int32_t> LinhasPorConverter::Linhas(const QString &dono)
{
    const auto [inicio, fim] =
        Espera(dono, [this](int32_t n) { return EstadoDe(n) == PorLancar && !RecusadaNaExecucao(n); });
    std::vector<int32_t> numeros;
    numeros.reserve(static_cast<std::size_t>(fim - inicio));
    for (auto it = inicio; it != fim; ++it)
        numeros.push_back(it->numRegisto);
    return numeros;
}

bool LinhasPorConverter::Tem(const QString &dono)
{
    // Refused lines still count here and stay filed; only posted ones are dropped.
    const auto [inicio, fim] = Espera(dono, [this](int32_t n) { return EstadoDe(n) != Lancada; });
    return inicio != fim;
}

void LinhasPorConverter::Lancadas(const std::vector<int32_t> &numeros)
{
    Marca(numeros, Lancada);
}

void LinhasPorConverter::Recusadas(const std::vector<int32_t> &numeros)
{
    Marca(numeros, Recusada);
    // Also kept in the run's memory, when there is one, so another instance's Linhas skips them
    // through RecusadaNaExecucao.
    if (MemoriaExecucao *m = MemoriaExecucao::Actual())
        m->linhasRecusadas.insert(numeros.begin(), numeros.end());
}

void LinhasPorConverter::Abandona(const QString &dono)
{
    // Since nothing waits, every live entry of the name becomes Largada and later asks of it find
    // none.
    Espera(dono, [](int32_t) { return false; });
}

void DonosDaLinhaCliente(const DocumentosDaChave &documentos, const LinhaDaChave &l, bool teste, QStringList &donos)
{
    auto nomeia = [&](const QString &prefixo, const QStringList &chave) {
        // DocumentoDaLinha gives 0 for a key with no document, which adds no name.
        if (const int32_t documento = documentos.DocumentoDaLinha(chave, l.data))
            donos << prefixo + QString::number(documento);
    };
    // Up to four keys, each of Num2 and Num3 as held and blank: Num2 "A" with a blank Num3 gives
    // ("A", "") and ("", "").
    for (const QString &num2 : ValorEQualquer(l.num2))
        for (const QString &num3 : ValorEQualquer(l.num3))
            nomeia(QStringLiteral("P"), {l.clie, l.num1, num2, num3});
    // The test name uses the line's values only, without the blank alternatives.
    if (teste)
        nomeia(QStringLiteral("T"), {l.clie, l.num1, l.num2, l.num3});
}
