/*
 * Opens a record set on a Ligacao and moves through it, with optional insert, update and delete on
 * one table. Abre takes one of two paths. A Leitura set on a connection with LeituraSeparada
 * streams row by row from a reader connection through consulta_ and linhaActual_. Every other set
 * reads all rows into linhas_ at once (materializado_), with posicao_ as the cursor. fim_ and
 * inicio_ hold EOF and BOF. In update mode, AdicionaNovo or DefineValor stage a row in novaLinha_,
 * with alterados_ marking the fields set. Actualiza turns the staged row into an insert or an
 * update, and Fecha resets all state.
 */
#include "db/Registos.h"

#include "db/CapturaSql.h"
#include "db/ErroBD.h"
#include "db/LinhasLidas.h"
#include "db/TextosErroBD.h"
#include "db/ValorBD.h"
#include "db/Ligacao.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace {

bool EhNomeTabela(const QString &fonte)
{
    // The whole source counts as a table name when it has only word characters, brackets, dots and
    // double quotes, with no inner space. "[Clientes]" matches; "select * from x" does not.
    static const QRegularExpression nome(QStringLiteral("^\\s*[\\w\\[\\]\\.\"]+\\s*$"));
    return nome.match(fonte).hasMatch();
}

QString TabelaDaConsulta(const QString &sql)
{
    // The name after the first "from" is taken, with brackets and quotes stripped and a leading
    // "dbo." dropped: "select a from dbo.Clientes where x" gives "Clientes".
    static const QRegularExpression de(QStringLiteral("\\bfrom\\s+([\\[\"]?[\\w\\.]+[\\]\"]?)"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto m = de.match(sql);
    if (!m.hasMatch())
        return {};
    QString t = m.captured(1);
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    if (t.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive))
        t = t.mid(4);
    return t;
}

ErroBD ErroSemRegisto()
{
    return ErroBD(ErrosBD::SemRegistoActual,
                  TextoSemRegistoActual());
}

} // namespace

Registos::~Registos()
{
    Fecha();
}

void Registos::Fecha()
{
    if (consulta_) {
        // The query is finished and ResultadosFechados is reported before the reader is handed
        // back by DevolveLeitor.
        consulta_->finish();
        consulta_.reset();
        if (temLeitor_ && ligacao_)
            ligacao_->ResultadosFechados(ligacao_->SessaoDe(leitor_));
    }
    if (temLeitor_ && ligacao_)
        ligacao_->DevolveLeitor(leitor_);
    // Every flag goes back to its closed value, so a Registos can be opened again with Abre.
    leitor_ = QSqlDatabase();
    temLeitor_ = false;
    aberto_ = false;
    fim_ = inicio_ = true;
    campos_.clear();
    linhaActual_.clear();
    linhas_.clear();
    novaLinha_.reset();
    alterados_.clear();
    materializado_ = false;
    posicao_ = 0;
}

void Registos::CarregaCampos(const QSqlRecord &rec)
{
    campos_.clear();
    for (int i = 0; i < rec.count(); ++i) {
        QSqlField f = rec.field(i);
        campos_.push_back(InfoCampo{f.name(), f.metaType(), f.length()});
    }
    // leituras_ is taken from the same record as campos_, so that both keep the record's column
    // order.
    leituras_ = ligacao_->Leituras(rec);
}

void Registos::Abre(Ligacao &ligacao, const QString &fonteDada, Modo modo, const QVariantList &parametros,
                    const std::source_location &origem)
{
    Fecha();
    ligacao_ = &ligacao;
    modo_ = modo;
    // The name test and the update table use the text CapturaSql::TextoActual gives for the
    // source. The statement itself is prepared from fonteDada as passed, with "select * from " put
    // in front of a bare name.
    const QString fonte = CapturaSql::TextoActual(fonteDada);
    const bool soNome = EhNomeTabela(fonte);
    const CapturaSql::Texto texto =
        CapturaSql::Prepara(soNome ? QStringLiteral("select * from ") + fonteDada.trimmed() : fonteDada, origem);
    const QString &sql = texto.actual;
    if (modo == Modo::Actualizacao) {
        tabela_ = soNome ? fonte.trimmed() : TabelaDaConsulta(fonte);
        // Brackets and quotes are stripped again for the bare-name case: "[Clientes]" gives
        // "Clientes".
        tabela_.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    }

    if (modo == Modo::Leitura && ligacao.LeituraSeparada()) {
        leitor_ = ligacao.ObtemLeitor();
        temLeitor_ = true;
        consulta_ = std::make_unique<QSqlQuery>(leitor_);
        consulta_->setForwardOnly(true);
        // On a failed run, Fecha hands the reader back before LancaErro is called.
        if (const auto erro = ligacao.Corre(*consulta_, texto, parametros, ligacao.SessaoDe(leitor_))) {
            Fecha();
            ligacao.LancaErro(*erro);
        }
        CarregaCampos(consulta_->record());
        aberto_ = true;
        // Streams from its own snapshot.
        LeLinha();
        inicio_ = fim_;
        return;
    }

    // On the writing connection the rows are read at once, so that what the
    // command writes next cannot reach them; the query is kept prepared, as
    // many of these run once per source row.
    // A lock met while the rows come is waited for there, the query run again.
    Ligacao::Lidas lidas;
    try {
        // This path covers Leitura without a separate reader, LeituraCompleta and Actualizacao.
        lidas = ligacao.LeTudo(ligacao.ConsultaGuardada(sql), texto, parametros);
    } catch (const ErroBD &) {
        // The set is closed before the error is rethrown, so no half-open state is left behind.
        Fecha();
        throw;
    }
    CarregaCampos(lidas.campos);
    linhas_ = std::move(lidas.linhas);
    aberto_ = true;
    materializado_ = true;
    posicao_ = 0;
    fim_ = linhas_.empty();
    inicio_ = fim_;
    if (modo == Modo::Actualizacao)
        chave_ = ligacao.ChavePrimaria(tabela_);
}

void Registos::LeLinha()
{
    // A value the layer refuses (a decimal cut or past the range) ends the
    // rows as an error; the server neither failed nor lost anything.
    std::optional<ErroBD> invalido;
    if (consulta_ && consulta_->next()) {
        // Ligacao::LeLinha fills linhaActual_ and returns an error only for a value it refuses.
        invalido = ligacao_->LeLinha(*consulta_, leituras_, linhaActual_);
        if (!invalido) {
            fim_ = false;
            LinhasLidas::Conta();
            return;
        }
    }
    linhaActual_.clear();
    fim_ = true;
    if (consulta_) {
        // A fetch that failed half way (a time-out, a lock) is an error, not the end of the rows.
        const int sessao = ligacao_->SessaoDe(leitor_);
        std::optional<ErroBD> erro;
        // lastError is consulted only when no value was refused, so a refused value is never
        // reported twice.
        if (!invalido && consulta_->lastError().isValid()) {
            erro = ligacao_->ErroDaConsulta(*consulta_);
            ligacao_->FalhaNaBusca(erro->Numero(), sessao);
        }
        // The query is finished and its session reported closed before either error is thrown, so
        // the session is not left holding open results. A refused value takes precedence over a
        // fetch error.
        consulta_->finish();
        ligacao_->ResultadosFechados(sessao);
        if (invalido)
            throw *invalido;
        if (erro)
            ligacao_->LancaErro(*erro);
    }
}

bool Registos::Fim() const
{
    return !aberto_ || fim_;
}

bool Registos::Inicio() const
{
    return !aberto_ || inicio_;
}

void Registos::MovePrimeiro()
{
    if (!aberto_)
        throw ErroBD(ErrosBD::RegistosFechados, TextoObjectoFechado());
    if (materializado_) {
        // A materialized set rewinds to row 0, with BOF and EOF true only when it is empty.
        posicao_ = 0;
        fim_ = linhas_.empty();
        inicio_ = fim_;
        return;
    }
    // A forward-only set can only be at its first row when nothing was read past it.
    if (!inicio_ && !fim_)
        throw ErroBD(ErrosBD::Generico, TextoSoParaDiante());
}

void Registos::MoveSeguinte()
{
    if (!aberto_ || fim_)
        throw ErroSemRegisto();
    // Moving discards any staged new or edited row that Actualiza has not written.
    novaLinha_.reset();
    inicio_ = false;
    if (materializado_) {
        ++posicao_;
        // With 3 rows, moving from posicao_ 2 makes posicao_ 3, and fim_ becomes true.
        fim_ = posicao_ >= linhas_.size();
        return;
    }
    LeLinha();
}

InfoCampo Registos::Campo(int indice) const
{
    if (indice < 0 || indice >= NumeroCampos())
        throw ErroBD(ErrosBD::CampoInexistente,
                     TextoItemInexistente());
    return campos_[static_cast<std::size_t>(indice)];
}

int Registos::IndiceCampo(const QString &nome) const
{
    // Names compare without case, and the first match wins when names repeat.
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (campos_[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void Registos::VerificaActual() const
{
    if (!aberto_)
        throw ErroBD(ErrosBD::RegistosFechados, TextoObjectoFechado());
    // A staged row counts as current even at EOF, so AdicionaNovo followed by DefineValor works on
    // an empty set.
    if (!novaLinha_ && fim_)
        throw ErroSemRegisto();
}

QVariant Registos::ValorActual(int i) const
{
    // A staged row is preferred over the stored one, and the stored one over the streamed one. The
    // marker an edit appends sits past the last field index, so it is never returned.
    if (novaLinha_)
        return (*novaLinha_)[static_cast<std::size_t>(i)];
    if (materializado_)
        return linhas_[posicao_][static_cast<std::size_t>(i)];
    return linhaActual_[static_cast<std::size_t>(i)];
}

QVariant Registos::Valor(const QString &nome) const
{
    int i = IndiceCampo(nome);
    if (i < 0)
        throw ErroBD(ErrosBD::CampoInexistente,
                     TextoItemInexistente() + QStringLiteral(" (%1)").arg(nome));
    VerificaActual();
    return ValorActual(i);
}

QVariant Registos::Valor(int indice) const
{
    // Campo is called only for its range check, which throws.
    Campo(indice);
    VerificaActual();
    return ValorActual(indice);
}

void Registos::AdicionaNovo()
{
    if (!aberto_ || modo_ != Modo::Actualizacao)
        throw ErroBD(ErrosBD::Generico, TextoSemActualizacao());
    // The new row starts with every field null and none marked as set.
    novaLinha_ = std::vector<QVariant>(campos_.size());
    alterados_.assign(campos_.size(), false);
}

void Registos::DefineValor(const QString &nome, const QVariant &valor)
{
    if (!aberto_ || modo_ != Modo::Actualizacao)
        throw ErroBD(ErrosBD::Generico, TextoSemActualizacao());
    int i = IndiceCampo(nome);
    if (i < 0)
        throw ErroBD(ErrosBD::CampoInexistente,
                     TextoItemInexistente() + QStringLiteral(" (%1)").arg(nome));
    if (!novaLinha_) {
        VerificaActual();
        // alterados_ is resized when it no longer matches the field count, as it is after Abre.
        if (alterados_.size() != campos_.size())
            alterados_.assign(campos_.size(), false);
        // Keep the row as read until Actualiza: edits go to a copy.
        novaLinha_ = linhas_[posicao_];
        // The appended element makes the staged row one longer than campos_, and Actualiza reads
        // that length as an edit rather than an insert.
        novaLinha_->push_back(QVariant(true)); // marks an edit, not a new row
    }
    (*novaLinha_)[static_cast<std::size_t>(i)] = valor;
    alterados_[static_cast<std::size_t>(i)] = true;
}

void Registos::Actualiza()
{
    if (!novaLinha_)
        return;
    const bool edicao = novaLinha_->size() > campos_.size();
    std::vector<QVariant> linha = *novaLinha_;
    if (edicao)
        linha.pop_back();
    const Dialecto &d = ligacao_->dialecto();
    QStringList cols;
    QVariantList vals;
    // Only the fields marked in alterados_ go into the statement, in field order.
    for (std::size_t i = 0; i < campos_.size(); ++i) {
        if (!alterados_[i])
            continue;
        cols << d.Identificador(campos_[i].nome);
        vals << linha[i];
    }
    if (!edicao) {
        QString sql;
        if (cols.isEmpty()) {
            // An insert with no field set leaves every column to the table's defaults.
            sql = QStringLiteral("insert into %1 default values").arg(d.Identificador(tabela_));
        } else {
            QStringList marcas;
            for (int k = 0; k < cols.size(); ++k)
                marcas << QStringLiteral("?");
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(d.Identificador(tabela_), cols.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')));
        }
        // Read the row back, so that an identity or a default is seen: by the
        // identity the insert returns, else by the key when the row gave it.
        const QString identidade = ligacao_->ColunaIdentidade(tabela_);
        const int iIdentidade = identidade.isEmpty() ? -1 : IndiceCampo(identidade);
        // The identity route is taken when the table has an identity column that the row did not
        // set. An identity set explicitly falls back to the key.
        if (!identidade.isEmpty() && !(iIdentidade >= 0 && alterados_[static_cast<std::size_t>(iIdentidade)])) {
            const QVariant id = ligacao_->InsereDevolveIdentidade(sql, vals);
            if (!id.isNull())
                LeNovaLinha(linha, {d.Identificador(identidade) + QStringLiteral(" = ?")}, {id});
        } else {
            ligacao_->Executa(sql, vals);
            QStringList onde;
            QVariantList chaveVals;
            bool chaveCompleta = !chave_.isEmpty();
            for (const QString &c : chave_) {
                const int i = IndiceCampo(c);
                // The key read-back needs every key column set by the row. Otherwise the row is
                // stored as it was given.
                if (i < 0 || !alterados_[static_cast<std::size_t>(i)]) {
                    chaveCompleta = false;
                    break;
                }
                onde << d.Identificador(c) + QStringLiteral(" = ?");
                chaveVals << linha[static_cast<std::size_t>(i)];
            }
            if (chaveCompleta)
                LeNovaLinha(linha, onde, chaveVals);
        }
        // The new row becomes the current one, at the end of the set.
        linhas_.push_back(linha);
        posicao_ = linhas_.size() - 1;
        fim_ = false;
        materializado_ = true;
    } else {
        if (!cols.isEmpty()) {
            QStringList conj;
            for (const QString &c : cols)
                conj << c + QStringLiteral(" = ?");
            // CondicaoLinhaActual appends its values after those of the set clause, which matches
            // the order of the "?" marks in "set ... where ...".
            const QString onde = CondicaoLinhaActual(vals);
            const int afectadas = ligacao_->Executa(QStringLiteral("update %1 set %2 where %3")
                                                        .arg(d.Identificador(tabela_), conj.join(QLatin1Char(',')), onde),
                                                    vals);
            // With no row updated, the edit is not stored and stays staged, because the throw
            // comes before the reset.
            if (afectadas == 0)
                throw ErroBD(ErrosBD::LinhaNaoEncontrada,
                             TextoLinhaNaoLocalizada());
        }
        // The stored row is replaced only after a successful update, or directly when no field
        // changed.
        linhas_[posicao_] = linha;
    }
    novaLinha_.reset();
    alterados_.assign(campos_.size(), false);
}

void Registos::LeNovaLinha(std::vector<QVariant> &linha, const QStringList &onde, const QVariantList &valores)
{
    const Dialecto &d = ligacao_->dialecto();
    const CapturaSql::Texto texto = CapturaSql::Prepara(
        QStringLiteral("select * from %1 where %2").arg(d.Identificador(tabela_), onde.join(QStringLiteral(" and "))),
        std::source_location::current());
    // The read-back runs on the writing connection, where the row was just written.
    QSqlQuery q(ligacao_->BaseEscrita());
    q.setForwardOnly(true);
    if (const auto erro = ligacao_->Corre(q, texto, valores))
        ligacao_->LancaErro(*erro);
    std::optional<ErroBD> invalido;
    if (q.next()) {
        const QSqlRecord rec = q.record();
        std::vector<QVariant> lida;
        invalido = ligacao_->LeLinha(q, ligacao_->Leituras(rec), lida);
        for (std::size_t i = 0; !invalido && i < campos_.size(); ++i) {
            const int j = rec.indexOf(campos_[i].nome);
            // Only the columns found by name in the result are copied. When no row comes back,
            // linha is left as it was.
            if (j >= 0)
                linha[i] = lida[static_cast<std::size_t>(j)];
        }
    }
    q.finish();
    ligacao_->ResultadosFechados();
    if (invalido)
        throw *invalido;
}

QString Registos::CondicaoLinhaActual(QVariantList &valores) const
{
    // By the key, else by the identity; a table with neither is matched on
    // every column, as read.
    const Dialecto &d = ligacao_->dialecto();
    // The condition is built from the row as read, not from the staged edit, so it still finds the
    // row in the table.
    const std::vector<QVariant> &original = linhas_[posicao_];
    QStringList colsChave = chave_;
    if (colsChave.isEmpty()) {
        const QString identidade = ligacao_->ColunaIdentidade(tabela_);
        if (!identidade.isEmpty() && IndiceCampo(identidade) >= 0)
            colsChave << identidade;
    }
    if (colsChave.isEmpty())
        for (const InfoCampo &c : campos_)
            colsChave << c.nome;
    QStringList onde;
    for (const QString &c : colsChave) {
        int i = IndiceCampo(c);
        if (i < 0)
            throw ErroBD(ErrosBD::Generico, TextoSemColunasChave());
        // A null column is matched with "is null" and adds no parameter. For a key column id read
        // as 7, the clause is "id = ?" with 7 appended.
        if (original[static_cast<std::size_t>(i)].isNull()) {
            onde << d.Identificador(c) + QStringLiteral(" is null");
        } else {
            onde << d.Identificador(c) + QStringLiteral(" = ?");
            valores << original[static_cast<std::size_t>(i)];
        }
    }
    return onde.join(QStringLiteral(" and "));
}

void Registos::Elimina()
{
    if (!aberto_ || modo_ != Modo::Actualizacao)
        throw ErroBD(ErrosBD::Generico, TextoSemActualizacao());
    VerificaActual();
    novaLinha_.reset();
    QVariantList vals;
    const QString onde = CondicaoLinhaActual(vals);
    // The row is deleted in the table only. linhas_ keeps it and posicao_ does not move.
    ligacao_->Executa(QStringLiteral("delete from %1 where %2").arg(ligacao_->dialecto().Identificador(tabela_), onde), vals);
}
