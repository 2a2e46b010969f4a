#include "exactlyonce/RegistosConvertidos.h"

#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/EliminaConvertidos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/MarcasStaging.h"
#include "exactlyonce/SeriesConvertidas.h"
#include "exactlyonce/TabelasPrograma.h"

#include <QVariant>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

struct EstadoSeccao {
    Ligacao *destino = nullptr;
    Ligacao *staging = nullptr;
    QString chave;
    QString copia;
    QString origemTabela;
    int32_t origemNumero = 0;
    bool origemRegistada = false; // the current staging row has a record already
    // Records of the unit under way, written together when it is confirmed:
    // one statement for many rows costs less than one per row.
    std::vector<std::vector<QVariant>> pendentes;
    // The series whose standing before the section first stepped them is
    // recorded (read once), and those recorded by the unit under way, which
    // go with it when it is rolled back.
    bool seriesLidas = false;
    QSet<QString> series, seriesDaUnidade;
    // The staging rows a delete asked of the section (read at the first row
    // it runs over), and those of them it ran over, in the frame's words.
    std::optional<QSet<QString>> pedidas;
    std::vector<OrigemPorConverter> percorridas;
    // The update of the staging table marked last, for the next of its rows
    // (the connection as opened: its session).
    int marcaSessao = 0;
    QString marcaTabela, marcaSql;
};

namespace {

EstadoSeccao *&EstadoActual()
{
    static EstadoSeccao *estado = nullptr;
    return estado;
}

constexpr std::size_t RegistosPorInsercao = 8;

// An insert of n records, its text built once.
const QString &InsercaoRegistos(std::size_t n)
{
    static const std::array<QString, RegistosPorInsercao + 1> textos = [] {
        std::array<QString, RegistosPorInsercao + 1> t;
        QString sql = QStringLiteral("insert into RegistosConvertidos (Seccao, TabelaOrigem, NumRegistoOrigem, "
                                     "TabelaDestino, NumRegistoDestino, Copia) values ");
        for (std::size_t i = 1; i < t.size(); ++i) {
            sql += i == 1 ? QStringLiteral("(?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?)");
            t[i] = sql;
        }
        return t;
    }();
    return textos.at(n);
}

void EscreveRegistos(EstadoSeccao &e, std::size_t inicio, std::size_t n)
{
    std::vector<QVariant> valores;
    valores.reserve(n * 6);
    for (std::size_t i = inicio; i < inicio + n; ++i)
        valores.insert(valores.end(), e.pendentes[i].begin(), e.pendentes[i].end());
    e.destino->Preparado(InsercaoRegistos(n)).Executa(valores);
}

// Writes the unit's records: inside its savepoint, so they go with its rows.
void DescarregaRegistos(EstadoSeccao &e)
{
    // The rest in one statement too: a document has mostly fewer records than
    // a full statement holds.
    for (std::size_t i = 0; i < e.pendentes.size(); i += RegistosPorInsercao)
        EscreveRegistos(e, i, std::min(RegistosPorInsercao, e.pendentes.size() - i));
    e.pendentes.clear();
}

void Regista(const QString &tabelaDestino, int64_t numDestino)
{
    EstadoSeccao *e = EstadoActual();
    if (!e || e->origemTabela.isEmpty())
        return;
    e->pendentes.push_back({e->chave, e->origemTabela, QVariant(e->origemNumero), tabelaDestino,
                            QVariant(static_cast<qlonglong>(numDestino)), e->copia});
    e->origemRegistada = true;
    // Outside a unit a group of writes may commit before the unit's end would
    // come: the record goes with its row at once.
    if (!e->destino->EmUnidade() || e->pendentes.size() >= 4 * RegistosPorInsercao)
        DescarregaRegistos(*e);
}

// The sections whose records of another copy name one of the staging
// tables, the current one among them when its own records (of any table)
// are of another copy.
QStringList SeccoesDeOutraCopia(Ligacao &destino, const QString &chave, const QString &copia,
                                const QStringList &tabelasStaging)
{
    QString sql = QStringLiteral("select distinct Seccao from RegistosConvertidos where (Copia <> ? or Copia is null) "
                                 "and (Seccao = ?");
    QVariantList parametros{copia, chave};
    for (const QString &t : tabelasStaging) {
        sql += QStringLiteral(" or TabelaOrigem = ?");
        parametros << t.toUpper();
    }
    sql += QLatin1Char(')');
    QStringList seccoes;
    Registos r;
    r.Abre(destino, sql, Registos::Modo::Leitura, parametros);
    for (; !r.Fim(); r.MoveSeguinte())
        seccoes << r.Valor(0).toString().toUpper();
    seccoes.removeDuplicates();
    // In the table list's order, as the user reads them.
    OrdenaPelaListaTabelas(seccoes);
    return seccoes;
}

} // namespace

SeccaoConversao::SeccaoConversao(Ligacao &destino, Ligacao &staging, const QString &chave) : anterior_(EstadoActual())
{
    PreparaRegistosConvertidos(destino);
    auto e = std::make_unique<EstadoSeccao>();
    e->destino = &destino;
    e->staging = &staging;
    e->chave = chave.toUpper();
    e->copia = IdentidadeCopia(staging, destino);
    EstadoActual() = e.release();
}

SeccaoConversao::~SeccaoConversao()
{
    delete EstadoActual();
    EstadoActual() = anterior_;
}

bool IniciaSeccao(bool eliminar, const QStringList &tabelasStaging, const std::function<void()> &avisa)
{
    EstadoSeccao *e = EstadoActual();
    if (!e)
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Conversão sem secção"));
    // While a row is unfinished its data are half there: nothing else starts.
    if (!LinhaPodeComecar(*e->destino, *e->staging, e->chave))
        return false;
    // Rows converted from another copy cannot be told apart from this copy's
    // rows by their number: converting now could write them a second time.
    const QStringList outras = SeccoesDeOutraCopia(*e->destino, e->chave, e->copia, tabelasStaging);
    const int posicao = PosicaoLinhaTabelas(e->chave);
    QStringList anteriores, posteriores;
    for (const QString &s : outras) {
        if (s == e->chave)
            continue;
        (PosicaoLinhaTabelas(s) < posicao ? anteriores : posteriores) << s;
    }
    const QString copiados = QStringLiteral("Os ficheiros DBF foram copiados de novo para a base de dados intermédia ");
    if (!anteriores.isEmpty()) {
        // What they took of the staging tables they share comes first: in
        // list order each row takes again what it took before. Several rows
        // refused so are told the rows to run once, in list order.
        QStringList primeiro = anteriores;
        if (outras.contains(e->chave))
            primeiro << e->chave;
        RecusaLinha(e->chave,
                    MotivoRecusa{copiados
                                     + QStringLiteral("depois da conversão de linhas que a antecedem na lista e lêem as "
                                                      "mesmas tabelas. Execute primeiro, com a opção ")
                                     + OpcaoEliminar() + QStringLiteral(", estas linhas:") + ListaLinhasTabelas(anteriores)
                                     + (outras.contains(e->chave)
                                            ? QStringLiteral("\nDepois esta linha, também com essa opção.")
                                            : QStringLiteral("\nDepois esta linha.")),
                                 copiados
                                     + QStringLiteral("depois da conversão de linhas que as antecedem na lista e lêem as "
                                                      "mesmas tabelas. Execute de novo, pela ordem da lista e com a opção ")
                                     + OpcaoEliminar() + QStringLiteral(", estas linhas:"),
                                 primeiro});
        return false;
    }
    if (outras.contains(e->chave) && !eliminar) {
        RecusaLinha(e->chave, MotivoRecusa{copiados + QStringLiteral("depois da conversão desta linha: execute-a de novo "
                                                                     "com a opção ")
                                               + OpcaoEliminar() + QLatin1Char('.'),
                                           copiados + QStringLiteral("depois da conversão destas linhas: execute-as de "
                                                                     "novo com a opção ")
                                               + OpcaoEliminar() + QLatin1Char('.'),
                                           {}});
        return false;
    }
    if (eliminar) {
        if (avisa)
            avisa();
        // Records that the row started, in the delete's transaction.
        EliminaConvertidos(*e->destino, *e->staging, e->chave);
    } else {
        // With its first writes.
        RegistaInicioLinha(*e->destino, e->chave);
    }
    RegistaConversao(e->chave, eliminar);
    // A later row keeps what it took of the earlier copy until its own delete.
    if (!posteriores.isEmpty())
        PedeEliminacao(posteriores, e->chave);
    AcertaMarcas(*e->destino, *e->staging, tabelasStaging);
    return true;
}

void SeccaoConcluida()
{
    if (EstadoSeccao *e = EstadoActual())
        LinhaConvertidaDeNovo(*e->destino, e->chave, e->copia, e->percorridas);
}

void LinhaPercorrida(const QString &tabelaStaging, int32_t numRegisto)
{
    EstadoSeccao *e = EstadoActual();
    if (!e)
        return;
    auto chave = [](const QString &tabela, int32_t n) { return tabela.toUpper() + QLatin1Char('|') + QString::number(n); };
    if (!e->pedidas) {
        e->pedidas.emplace();
        for (const OrigemPorConverter &o : OrigensPedidas(*e->destino, e->chave, e->copia))
            e->pedidas->insert(chave(o.tabela, o.numRegisto));
    }
    if (!e->pedidas->isEmpty() && e->pedidas->remove(chave(tabelaStaging, numRegisto)))
        e->percorridas.push_back({tabelaStaging, numRegisto, e->copia});
}

QSet<int32_t> OrigensRegistadas(const QString &tabelaStaging)
{
    QSet<int32_t> r;
    EstadoSeccao *e = EstadoActual();
    if (!e)
        return r;
    Registos q;
    q.Abre(*e->destino,
           QStringLiteral("select NumRegistoOrigem from RegistosConvertidos where Seccao = ? and TabelaOrigem = ? "
                          "and Copia = ?"),
           Registos::Modo::Leitura, {e->chave, tabelaStaging.toUpper(), e->copia});
    for (; !q.Fim(); q.MoveSeguinte())
        r.insert(q.Valor(0).toInt());
    return r;
}

OrigemConversao::OrigemConversao(const QString &tabelaStaging, int32_t numRegisto)
{
    EstadoSeccao *e = EstadoActual();
    if (!e)
        return;
    tabela_ = std::exchange(e->origemTabela, tabelaStaging.toUpper());
    numRegisto_ = std::exchange(e->origemNumero, numRegisto);
    registada_ = std::exchange(e->origemRegistada, false);
}

OrigemConversao::~OrigemConversao()
{
    EstadoSeccao *e = EstadoActual();
    if (!e)
        return;
    e->origemTabela = tabela_;
    e->origemNumero = numRegisto_;
    e->origemRegistada = registada_;
}

void RegistaDestino(const QString &tabelaDestino, int64_t numRegisto)
{
    Regista(tabelaDestino, numRegisto);
}

void MarcaConvertido(Ligacao &staging, const QString &tabelaStaging, int32_t numRegisto)
{
    // Once per converted row: prepared once per connection and table, its
    // text built once a table in a section.
    EstadoSeccao *e = EstadoActual();
    const auto texto = [&] {
        return QStringLiteral("Update ") + staging.dialecto().Identificador(tabelaStaging)
               + QStringLiteral(" set Convertido='S' where NumRegisto=?");
    };
    if (e && (e->marcaSessao != staging.Sessao() || e->marcaTabela != tabelaStaging)) {
        e->marcaSql = texto();
        e->marcaSessao = staging.Sessao();
        e->marcaTabela = tabelaStaging;
    }
    staging.Preparado(e ? e->marcaSql : texto()).Executa({QVariant(numRegisto)});
    // A row that wrote target rows is recorded by them; one that wrote
    // nothing gets a record of its own, so that it counts as converted.
    if (e && e->origemRegistada && e->origemNumero == numRegisto
        && e->origemTabela.compare(tabelaStaging, Qt::CaseInsensitive) == 0)
        return;
    OrigemConversao origem(tabelaStaging, numRegisto);
    Regista(QString(), 0);
}

bool SeccaoEmCurso(const Ligacao &destino)
{
    const EstadoSeccao *e = EstadoActual();
    return e && e->destino == &destino;
}

bool OrigemEmCurso(const Ligacao &destino, QString &seccao, int32_t &numRegisto)
{
    const EstadoSeccao *e = EstadoActual();
    if (!e || e->destino != &destino)
        return false;
    seccao = e->chave;
    numRegisto = e->origemTabela.isEmpty() ? 0 : e->origemNumero;
    return true;
}

void RegistaSerie(Ligacao &destino, const QString &tipo)
{
    EstadoSeccao *e = EstadoActual();
    if (!e || e->destino != &destino)
        return;
    if (!e->seriesLidas) {
        e->series = SeriesRegistadas(destino, e->chave);
        e->seriesLidas = true;
    }
    const QString t = tipo.trimmed().toUpper();
    if (e->series.contains(t))
        return;
    // Again for each step until its unit is confirmed: guarded by the record
    // itself, so that a unit rolled back takes it and the next one writes it.
    RegistaSerieAntes(destino, e->chave, tipo);
    (destino.EmUnidade() ? e->seriesDaUnidade : e->series).insert(t);
}

UnidadeConversao::UnidadeConversao(Ligacao &destino, Ligacao *staging)
{
    auto livre = [](Ligacao &l) { return !l.EmUnidade() && !l.EmTransaccao(); };
    if (livre(destino)) {
        destino.IniciaUnidade();
        destino_ = &destino;
    }
    if (staging && staging != &destino && livre(*staging)) {
        try {
            staging->IniciaUnidade();
        } catch (...) {
            if (destino_)
                destino_->AnulaUnidade();
            throw;
        }
        staging_ = staging;
    }
    if (destino_ || staging_)
        larguras_.emplace();
}

UnidadeConversao::~UnidadeConversao()
{
    // Not confirmed: an error left the unit half written; nothing of it stays.
    if (EstadoSeccao *e = EstadoActual(); e && destino_ == e->destino) {
        e->pendentes.clear();
        e->seriesDaUnidade.clear();
    }
    if (larguras_ && !confirmada_)
        larguras_->Repoe();
    for (Ligacao *l : {destino_, staging_}) {
        if (!l)
            continue;
        try {
            if (l->EstaAberta())
                l->AnulaUnidade();
        } catch (...) {
        }
    }
}

void UnidadeConversao::Confirma()
{
    // The target first: the marks follow the record.
    if (destino_) {
        EstadoSeccao *e = EstadoActual();
        const bool daSeccao = e && destino_ == e->destino;
        if (daSeccao)
            DescarregaRegistos(*e);
        std::exchange(destino_, nullptr)->ConfirmaUnidade();
        if (daSeccao) {
            e->series.unite(e->seriesDaUnidade);
            e->seriesDaUnidade.clear();
        }
    }
    if (staging_) {
        std::exchange(staging_, nullptr)->ConfirmaUnidade();
    }
    confirmada_ = true;
}
