#include "dbase/FicheiroDbf.h"

#include "db/ErroBD.h"
#include "db/TextosErroBD.h"
#include "dbase/AbreDbf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr int TamanhoCabecalho = 32;

DBFHandle H(void *p)
{
    return static_cast<DBFHandle>(p);
}

bool Branco(const char *s, int n)
{
    for (int i = 0; i < n; ++i)
        if (s[i] != ' ' && s[i] != '\0')
            return false;
    return true;
}

uint32_t Le32(const unsigned char *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The sizes of the field descriptors of a header, as shapelib reads them.
int SomaDosCampos(const QByteArray &cabecalho)
{
    constexpr int TamanhoDescritor = 32;
    int soma = 0;
    for (qsizetype d = TamanhoCabecalho; d + TamanhoDescritor <= cabecalho.size(); d += TamanhoDescritor) {
        if (cabecalho.at(d) == '\r')
            break;
        soma += static_cast<unsigned char>(cabecalho.at(d + 16));
    }
    return soma;
}

} // namespace

FicheiroDbf::FicheiroDbf() = default;

FicheiroDbf::~FicheiroDbf()
{
    Fecha();
}

void FicheiroDbf::Fecha()
{
    if (dbf_)
        DBFClose(H(dbf_));
    dbf_ = nullptr;
    campos_.clear();
    descodificador_.reset();
    registo_ = -1;
    tuplo_ = nullptr;
    numRegistos_ = 0;
    registosAlem_ = 0;
}

void FicheiroDbf::Falha(const QString &motivo) const
{
    throw ErroBD(ErrosBD::Generico, QStringLiteral("Ficheiro dBase \"%1\": %2").arg(QDir::toNativeSeparators(caminho_), motivo));
}

void FicheiroDbf::Abre(const QString &caminho)
{
    Fecha();
    caminho_ = caminho;

    // The header is checked here, so that a damaged file is named and told
    // apart from one that is missing.
    // Only a regular file is opened: the open of a fifo would wait for ever.
    struct stat estado;
    if (::stat(QFile::encodeName(caminho).constData(), &estado) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            Falha(QStringLiteral("o ficheiro não existe."));
        Falha(QStringLiteral("não foi possível abrir o ficheiro (%1).").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (S_ISDIR(estado.st_mode))
        Falha(QStringLiteral("não é um ficheiro: é uma pasta."));
    if (S_ISFIFO(estado.st_mode))
        Falha(QStringLiteral("não é um ficheiro: é um fifo."));
    if (!S_ISREG(estado.st_mode))
        Falha(QStringLiteral("não é um ficheiro: é um dispositivo ou um socket."));
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        Falha(QStringLiteral("não foi possível abrir o ficheiro (%1).").arg(f.errorString()));
    const qint64 tamanhoFicheiro = f.size();
    QByteArray cab = f.read(TamanhoCabecalho);
    if (cab.size() < TamanhoCabecalho)
        Falha(QStringLiteral("o cabeçalho está incompleto (o ficheiro tem %1 bytes).").arg(tamanhoFicheiro));
    const auto *c = reinterpret_cast<const unsigned char *>(cab.constData());
    // dBase 7 lays its fields out otherwise: shapelib would misread them.
    if (c[0] == 0x04 || c[0] == 0x8C)
        Falha(QStringLiteral("a versão do ficheiro, dBase 7 (byte 0x%1), não é suportada; grave-o como dBase III, IV ou 5.")
                  .arg(QString::number(c[0], 16).toUpper()));
    const qint64 registos = Le32(c + 4);
    const int tamanhoCab = Le16(c + 8);
    int tamanhoReg = Le16(c + 10);
    const uint8_t ldid = c[29];
    if (tamanhoCab < TamanhoCabecalho + 1)
        Falha(QStringLiteral("o cabeçalho diz ter %1 bytes, menos do que os %2 de um cabeçalho sem campos.")
                  .arg(tamanhoCab)
                  .arg(TamanhoCabecalho + 1));
    if (tamanhoReg < 1)
        Falha(QStringLiteral("o cabeçalho indica registos de %1 bytes; um registo tem pelo menos 1 byte, a marca de "
                             "apagado.")
                  .arg(tamanhoReg));
    if (registos > 0x7fffffff)
        Falha(QStringLiteral("o cabeçalho indica %1 registos, mais do que os %2 que um ficheiro dBase pode ter.")
                  .arg(registos)
                  .arg(0x7fffffff));
    if (tamanhoFicheiro < tamanhoCab)
        Falha(QStringLiteral("o cabeçalho está incompleto (o ficheiro tem %1 bytes e o cabeçalho %2).")
                  .arg(tamanhoFicheiro)
                  .arg(tamanhoCab));
    cab += f.read(tamanhoCab - TamanhoCabecalho);
    char ultimo = 0;
    const bool temUltimo = f.seek(tamanhoFicheiro - 1) && f.getChar(&ultimo);
    f.close();

    // Some programs write a record length shorter than the fields: when the
    // file's size agrees with the fields, the records are read by them.
    const int somaCampos = SomaDosCampos(cab);
    int tamanhoRegLido = 0;
    if (somaCampos + 1 > tamanhoReg) {
        const qint64 dados = tamanhoFicheiro - tamanhoCab;
        const qint64 pelosCampos = registos * (somaCampos + 1);
        if ((dados != pelosCampos && dados != pelosCampos + 1) || somaCampos + 1 > 0xffff)
            Falha(QStringLiteral("o cabeçalho indica registos de %1 bytes, mas os campos somam %2 bytes "
                                 "(mais 1 da marca de apagado).")
                      .arg(tamanhoReg)
                      .arg(somaCampos));
        tamanhoReg = tamanhoRegLido = somaCampos + 1;
    }
    if (tamanhoCab + registos * tamanhoReg > tamanhoFicheiro)
        Falha(QStringLiteral("o cabeçalho indica %1 registos de %2 bytes depois de %3 bytes de cabeçalho, %4 bytes "
                             "ao todo, mas o ficheiro tem %5 bytes (registos completos: %6).")
                  .arg(registos)
                  .arg(tamanhoReg)
                  .arg(tamanhoCab)
                  .arg(tamanhoCab + registos * tamanhoReg)
                  .arg(tamanhoFicheiro)
                  .arg((tamanhoFicheiro - tamanhoCab) / tamanhoReg));

    // What follows the counted records: the end-of-file byte aside, the
    // whole records in it were appended past the count.
    qint64 resto = tamanhoFicheiro - tamanhoCab - registos * tamanhoReg;
    if (resto > 0 && temUltimo && ultimo == '\x1A')
        --resto;
    const qint64 alem = resto / tamanhoReg;

    DBFHandle h = AbreDbf(caminho, tamanhoRegLido);
    if (!h)
        Falha(QStringLiteral("não foi possível ler o cabeçalho."));
    dbf_ = h;
    numRegistos_ = DBFGetRecordCount(h);
    tamanhoRegisto_ = tamanhoReg;
    registosAlem_ = static_cast<int>(std::min<qint64>(alem, 0x7fffffff));

    int pagina = PaginaDoLdid(ldid);
    std::unique_ptr<EscolhaPaginaPortuguesa> escolha;
    if (pagina == 0)
        escolha = std::make_unique<EscolhaPaginaPortuguesa>();
    try {
        descodificador_ = std::make_unique<Descodificador>(pagina == 0 ? EscolhaPaginaPortuguesa::Dos : pagina);
    } catch (const ErroBD &e) {
        Fecha();
        Falha(e.Descricao());
    }

    const int n = DBFGetFieldCount(h);
    int somaSimples = 0, somaLonga = 0;
    for (int i = 0; i < n; ++i) {
        char nome[XBASE_FLDNAME_LEN_READ + 1] = {};
        int tamanho = 0, decimais = 0;
        DBFGetFieldInfo(h, i, nome, &tamanho, &decimais);
        CampoDbf campo;
        campo.nome = descodificador_->Descodifica(nome, static_cast<int>(std::strlen(nome))).trimmed();
        campo.tipo = DBFGetNativeFieldType(h, i);
        campo.tamanho = tamanho;
        campo.decimais = decimais;
        somaSimples += tamanho;
        // Clipper writes character fields longer than 255 with the high byte
        // of the size where the decimals go; shapelib reads the low byte only.
        const int alto = campo.tipo == 'C' ? static_cast<unsigned char>(h->pszHeader[i * XBASE_FLDHDR_SZ + 17]) : 0;
        somaLonga += tamanho + alto * 256;
        campos_.push_back(campo);
    }
    if (somaSimples + 1 != tamanhoReg && somaLonga + 1 == tamanhoReg)
        for (int i = 0; i < n; ++i)
            if (campos_[static_cast<std::size_t>(i)].tipo == 'C')
                campos_[static_cast<std::size_t>(i)].tamanho += 256 * static_cast<unsigned char>(h->pszHeader[i * XBASE_FLDHDR_SZ + 17]);
    int deslocamento = 1;
    for (std::size_t i = 0; i < campos_.size(); ++i) {
        CampoDbf &campo = campos_[i];
        campo.deslocamento = deslocamento;
        deslocamento += campo.tamanho;
        // One arg() per text: a field's name is the file's data and may hold "%1".
        const QString nome = campo.nome.isEmpty()
                                 ? QStringLiteral("o campo %1, sem nome,").arg(i + 1)
                                 : QStringLiteral("o campo %1, \"%2\",").arg(QString::number(i + 1), campo.nome);
        if (campo.tamanho <= 0) {
            const QString motivo = QStringLiteral("%1 tem tamanho %2.").arg(nome, QString::number(campo.tamanho));
            Fecha();
            Falha(motivo);
        }
        if (deslocamento > tamanhoReg) {
            const QString motivo = QStringLiteral("%1 de %2 bytes a partir do byte %3, passa do fim dos registos de %4 bytes.")
                                       .arg(nome, QString::number(campo.tamanho), QString::number(campo.deslocamento),
                                            QString::number(tamanhoReg));
            Fecha();
            Falha(motivo);
        }
    }

    if (escolha) {
        // Without a code-page byte: weigh the character fields' text.
        while (!escolha->Decidida() && LeSeguinte()) {
            for (const CampoDbf &cp : campos_)
                if (cp.tipo == 'C')
                    escolha->Acumula(tuplo_ + cp.deslocamento, cp.tamanho);
        }
        Reinicia();
        if (escolha->Pagina() != descodificador_->PaginaCodigo())
            descodificador_ = std::make_unique<Descodificador>(escolha->Pagina());
    }
}

int FicheiroDbf::PaginaCodigo() const
{
    return descodificador_ ? descodificador_->PaginaCodigo() : 0;
}

bool FicheiroDbf::LeSeguinte()
{
    if (!dbf_)
        throw ErroBD(ErrosBD::RegistosFechados, TextoObjectoFechado());
    while (registo_ + 1 < numRegistos_) {
        ++registo_;
        const char *t = DBFReadTuple(H(dbf_), registo_);
        if (!t) {
            tuplo_ = nullptr;
            Falha(QStringLiteral("não foi possível ler o registo %1.").arg(registo_ + 1));
        }
        if (t[0] == '*')
            continue;
        tuplo_ = t;
        return true;
    }
    registo_ = numRegistos_;
    tuplo_ = nullptr;
    return false;
}

int FicheiroDbf::ContaRegistos()
{
    Reinicia();
    int n = 0;
    while (LeSeguinte())
        ++n;
    Reinicia();
    return n;
}

const char *FicheiroDbf::Bruto(int campo, int &n) const
{
    if (!tuplo_)
        throw ErroBD(ErrosBD::SemRegistoActual,
                     TextoSemRegistoActual());
    const CampoDbf &c = campos_.at(static_cast<std::size_t>(campo));
    n = c.tamanho;
    return tuplo_ + c.deslocamento;
}

bool FicheiroDbf::EhNulo(int campo) const
{
    switch (campos_.at(static_cast<std::size_t>(campo)).tipo) {
    case 'D': return !Data(campo).has_value();
    case 'N':
    case 'F': return !Numero(campo).has_value();
    case 'L': return !Logico(campo).has_value();
    default: {
        int n;
        const char *s = Bruto(campo, n);
        return Branco(s, n);
    }
    }
}

QString FicheiroDbf::Texto(int campo) const
{
    int n;
    const char *s = Bruto(campo, n);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0'))
        --n;
    return descodificador_->Descodifica(s, n);
}

std::optional<QDate> FicheiroDbf::Data(int campo) const
{
    int n;
    const char *s = Bruto(campo, n);
    if (n < 8)
        return std::nullopt;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        v[i] = s[i] - '0';
    }
    const int ano = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int mes = v[4] * 10 + v[5];
    const int dia = v[6] * 10 + v[7];
    const QDate d(ano, mes, dia);
    if (ano == 0 || !d.isValid())
        return std::nullopt;
    return d;
}

std::optional<bool> FicheiroDbf::Logico(int campo) const
{
    int n;
    const char *s = Bruto(campo, n);
    for (int i = 0; i < n; ++i) {
        switch (s[i]) {
        case 'T': case 't': case 'Y': case 'y': return true;
        case 'F': case 'f': case 'N': case 'n': return false;
        case ' ': continue;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<Montante> FicheiroDbf::Numero(int campo) const
{
    int n;
    const char *s = Bruto(campo, n);
    int i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\0'))
        ++i;
    while (n > i && (s[n - 1] == ' ' || s[n - 1] == '\0'))
        --n;
    if (i >= n || s[i] == '*')
        return std::nullopt;
    const int inicio = i;
    bool negativo = false;
    if (s[i] == '-' || s[i] == '+') {
        negativo = s[i] == '-';
        ++i;
    }
    // Digits with at most one point, then maybe an exponent (1.3945052E+02, as
    // F fields often hold): anything else is unreadable.
    int fimMantissa = i, digitosAntes = -1, digitos = 0;
    for (; fimMantissa < n; ++fimMantissa) {
        const char ch = s[fimMantissa];
        if (ch == '.' && digitosAntes < 0)
            digitosAntes = digitos;
        else if (ch >= '0' && ch <= '9')
            ++digitos;
        else
            break;
    }
    if (digitos == 0)
        return std::nullopt;
    if (digitosAntes < 0)
        digitosAntes = digitos;
    long expoente = 0;
    if (fimMantissa < n) {
        if (s[fimMantissa] != 'E' && s[fimMantissa] != 'e')
            return std::nullopt;
        int k = fimMantissa + 1;
        bool expoenteNegativo = false;
        if (k < n && (s[k] == '-' || s[k] == '+'))
            expoenteNegativo = s[k++] == '-';
        if (k >= n)
            return std::nullopt;
        for (; k < n; ++k) {
            if (s[k] < '0' || s[k] > '9')
                return std::nullopt;
            if (expoente < 1000000) // far past any money value either way
                expoente = expoente * 10 + (s[k] - '0');
        }
        if (expoenteNegativo)
            expoente = -expoente;
    }

    // Named as the consultant finds it in the source: the file, the record, the field and its text.
    auto excesso = [&] {
        return ErroBD(8115, QStringLiteral("Ficheiro dBase \"%1\", registo %2, campo %3: o valor \"%4\" não cabe "
                                           "no tipo money (de -922337203685477.5808 a 922337203685477.5807).")
                                .arg(QDir::toNativeSeparators(caminho_), QString::number(registo_ + 1),
                                     campos_[static_cast<std::size_t>(campo)].nome,
                                     QString::fromLatin1(s + inicio, n - inicio)));
    };
    // Ten-thousandths from the digits whose place is 10^-4 or above; the digit
    // of 10^-5 rounds half away from zero.
    const long guardados = digitosAntes + expoente + 4;
    int64_t unidades = 0;
    bool arredondaCima = false;
    long k = 0;
    for (int p = i; p < fimMantissa; ++p) {
        const char ch = s[p];
        if (ch == '.')
            continue;
        if (k < guardados) {
            if (unidades > (INT64_MAX - 9) / 10)
                throw excesso();
            unidades = unidades * 10 + (ch - '0');
        } else if (k == guardados) {
            arredondaCima = ch >= '5';
        }
        ++k;
    }
    if (unidades != 0) {
        for (; k < guardados; ++k) {
            if (unidades > INT64_MAX / 10)
                throw excesso();
            unidades *= 10;
        }
    }
    if (arredondaCima) {
        if (unidades == INT64_MAX)
            throw excesso();
        ++unidades;
    }
    return Montante::DeUnidades(negativo ? -unidades : unidades);
}

QVariant FicheiroDbf::Valor(int campo) const
{
    switch (campos_.at(static_cast<std::size_t>(campo)).tipo) {
    case 'D': {
        auto d = Data(campo);
        return d ? QVariant(*d) : QVariant();
    }
    case 'N':
    case 'F': {
        auto m = Numero(campo);
        return m ? QVariant(m->ParaDouble()) : QVariant();
    }
    case 'L': {
        auto l = Logico(campo);
        return l ? QVariant(*l) : QVariant();
    }
    case 'C':
        if (EhNulo(campo))
            return QVariant();
        return Texto(campo);
    default:
        return QVariant();
    }
}

void PastaDbf::Abre(const QString &pasta)
{
    aberta_ = false;
    pasta_ = pasta;
    QFileInfo i(pasta);
    if (pasta.trimmed().isEmpty() || !i.isDir())
        throw ErroBD(ErrosBD::Generico, QStringLiteral("A pasta dos ficheiros dBase não existe: \"%1\".")
                                            .arg(QDir::toNativeSeparators(pasta)));
    if (!i.isReadable() || !i.isExecutable())
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Não foi possível ler a pasta dos ficheiros dBase: \"%1\".")
                                            .arg(QDir::toNativeSeparators(pasta)));
    aberta_ = true;
}

QString PastaDbf::Localiza(const QString &nomeFicheiro) const
{
    QDir d(pasta_);
    if (QFileInfo::exists(d.filePath(nomeFicheiro)))
        return d.filePath(nomeFicheiro);
    // Folders and fifos too, so that one of that name is refused by its own name.
    const QStringList todos = d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &f : todos)
        if (f.compare(nomeFicheiro, Qt::CaseInsensitive) == 0)
            return d.filePath(f);
    return d.filePath(nomeFicheiro);
}

void PastaDbf::AbreFicheiro(FicheiroDbf &ficheiro, const QString &nomeFicheiro) const
{
    if (!aberta_)
        throw ErroBD(ErrosBD::LigacaoFechada, TextoObjectoFechado());
    ficheiro.Abre(Localiza(nomeFicheiro));
}

int32_t ContaRegistos(const PastaDbf &pasta, const QString &tabela, const QString &condicao)
{
    Q_UNUSED(condicao);
    try {
        const QString nome = tabela.right(4).toUpper() == QLatin1String(".DBF") ? tabela : tabela + QStringLiteral(".dbf");
        FicheiroDbf f;
        pasta.AbreFicheiro(f, nome);
        return f.ContaRegistos();
    } catch (const ErroBD &) {
        return 0;
    }
}
