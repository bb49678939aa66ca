<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>ConfigFileReader</name>
    <message>
        <source>Файл содержит недопустимые символы UTF-16</source>
        <translation>The file contains invalid UTF-16 characters</translation>
    </message>
    <message>
        <source>Файл содержит недопустимые символы UTF-8</source>
        <translation>The file contains invalid UTF-8 characters</translation>
    </message>
    <message>
        <source>Неизвестная кодировка файла: %1</source>
        <translation>Unknown file encoding: %1</translation>
    </message>
    <message>
        <source>Файл содержит символы, недопустимые в кодировке %1</source>
        <translation>The file contains characters not valid in the %1 encoding</translation>
    </message>
    <message>
        <source>Не удалось открыть файл %1: %2</source>
        <translation>Cannot open file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл %1: %2</source>
        <translation>Cannot read file %1: %2</translation>
    </message>
    <message>
        <source>Ошибка XML в строке %1: %2</source>
        <translation>XML error on line %1: %2</translation>
    </message>
    <message>
        <source>объявление XML не в начале файла</source>
        <translation>the XML declaration is not at the start of the file</translation>
    </message>
    <message>
        <source>Файл содержит больше одного корневого элемента</source>
        <translation>The file has more than one root element</translation>
    </message>
    <message>
        <source>Элементы вложены глубже %1 уровней: файл не является конфигурацией</source>
        <translation>Elements are nested deeper than %1 levels: this is not a configuration file</translation>
    </message>
    <message>
        <source>это папка</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>это не файл, а канал или устройство</source>
        <translation>it is not a file but a pipe or a device</translation>
    </message>
    <message>
        <source>Файл %1 больше %2 МБ: это не файл конфигурации</source>
        <translation>The file %1 is larger than %2 MB: it is not a configuration file</translation>
    </message>
</context>
<context>
    <name>ConfigFileWriter</name>
    <message>
        <source>Имя %1 нельзя записать в кодировке файла</source>
        <translation>The name %1 cannot be written in the file&apos;s encoding</translation>
    </message>
    <message>
        <source>Неизвестная кодировка %1: документ не записан</source>
        <translation>Unknown encoding %1: the document was not saved</translation>
    </message>
    <message>
        <source>на диске нет места</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>Не удалось создать файл %1: %2</source>
        <translation>Cannot create file %1: %2</translation>
    </message>
    <message>
        <source>это папка</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>Не удалось открыть %1: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать в %1: %2</source>
        <translation>Cannot write to %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
    <message>
        <source>Документ нельзя записать в кодировке %1</source>
        <translation>The document cannot be written in the %1 encoding</translation>
    </message>
</context>
<context>
    <name>DeviceCatalogue</name>
    <message>
        <source>Для типа устройства %1 нет шаблона</source>
        <translation>No template for device type %1</translation>
    </message>
</context>
<context>
    <name>DocumentStore</name>
    <message>
        <source>Не удалось записать в %1: %2</source>
        <translation>Cannot write to %1: %2</translation>
    </message>
    <message>
        <source>из канала никто не читает</source>
        <translation>nobody reads from the pipe</translation>
    </message>
</context>
<context>
    <name>ValueValidation</name>
    <message>
        <source>Значение «%1» атрибута %2 не является целым числом</source>
        <translation>The value “%1” of attribute %2 is not a whole number</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Внутренняя ошибка</source>
        <translation>Internal error</translation>
    </message>
</context>
<context>
    <name>zr</name>
    <message>
        <source>unknown database error</source>
        <translation>unknown database error</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>it is a device, not a file</source>
        <translation>it is a device, not a file</translation>
    </message>
    <message>
        <source>it is a FIFO, not a file</source>
        <translation>it is a FIFO, not a file</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>it is not a regular file</translation>
    </message>
</context>
<context>
    <name>zr::AboutDialog</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>ZRXXX Configurator</source>
        <translation>ZRXXX Configurator</translation>
    </message>
    <message>
        <source>Проект ZRxxx Configurator</source>
        <translation>The ZRxxx Configurator project</translation>
    </message>
    <message>
        <source>GPS мониторинг транспорта</source>
        <translation>GPS vehicle tracking</translation>
    </message>
    <message>
        <source>Конфигуратор  для трассеров компаний:</source>
        <translation>Configurator for the trackers of:</translation>
    </message>
    <message>
        <source>Домашняя страница проекта</source>
        <translation>Project home page</translation>
    </message>
    <message>
        <source>Сообщить об ошибке</source>
        <translation>Report a problem</translation>
    </message>
    <message>
        <source>наши координаты: </source>
        <translation>contact us: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ZRxxx Configurator — свободный инструмент настройки GPS-трекеров.</source>
        <translation>ZRxxx Configurator is a free tool for configuring GPS trackers.</translation>
    </message>
    <message>
        <source>&lt;p align=&quot;center&quot;&gt;%1&lt;br&gt;Вопросы, пожелания и сообщения об ошибках принимаются на странице проекта:&lt;br&gt;%2&lt;/p&gt;</source>
        <translation>&lt;p align=&quot;center&quot;&gt;%1&lt;br&gt;Questions, suggestions and problem reports are welcome on the project page:&lt;br&gt;%2&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>zr::BulkTransfer</name>
    <message>
        <source>Откройте порт!!!</source>
        <translation>Open the port!</translation>
    </message>
    <message>
        <source>Загрузите шаблон или конфигурацию !!!!</source>
        <translation>Load a template or a configuration!</translation>
    </message>
    <message>
        <source>Нечего читать - загрузите валидный файл конфигурации!!!!</source>
        <translation>Nothing to read - load a valid configuration file!</translation>
    </message>
    <message>
        <source>Нечего сохранять - настройки после чтения конфигурации из устройства не менялись</source>
        <translation>Nothing to write - no setting has changed since the configuration was read from the device</translation>
    </message>
    <message>
        <source>или загрузите валидный файл конфигурации!!!!</source>
        <translation>or load a valid configuration file!</translation>
    </message>
    <message>
        <source>Получаем настройки</source>
        <translation>Getting the settings</translation>
    </message>
    <message>
        <source>Запрос параметров в трассере</source>
        <translation>Requesting parameters from the tracker</translation>
    </message>
    <message>
        <source>Запись параметров в трассер</source>
        <translation>Writing parameters to the tracker</translation>
    </message>
    <message>
        <source>Чтение конфигурации - %1 %</source>
        <translation>Reading configuration - %1 %</translation>
    </message>
    <message>
        <source>Запись конфигурации - %1 %</source>
        <translation>Writing configuration - %1 %</translation>
    </message>
    <message>
        <source>Чтение конфигурации окончено. Затраченное время - %1</source>
        <translation>Configuration read. Time taken - %1</translation>
    </message>
    <message>
        <source>Чтение конфигурации окончено</source>
        <translation>Configuration read</translation>
    </message>
    <message>
        <source>Запись конфигурации окончена</source>
        <translation>Configuration written</translation>
    </message>
    <message>
        <source>Запись конфигурации окончена. Затраченное время - %1</source>
        <translation>Configuration written. Time taken - %1</translation>
    </message>
    <message>
        <source>Устройство не отвечает на пароль и запросы: проверьте пароль, скорость порта, кабель и выбранный порт</source>
        <translation>The device does not answer the password or the requests: check the password, the port speed, the cable and the chosen port</translation>
    </message>
    <message>
        <source>[ПУСТАЯ СТРОКА]</source>
        <translation>[EMPTY LINE]</translation>
    </message>
    <message>
        <source>Были ошибки при чтении конфигурации</source>
        <translation>There were errors reading the configuration</translation>
    </message>
    <message>
        <source>Были ошибки при записи конфигурации</source>
        <translation>There were errors writing the configuration</translation>
    </message>
    <message>
        <source>Параметр &lt;detail&gt;%1 (%2%3 - %4)&lt;main&gt; подтверждён с другим значением: отправлено &lt;detail&gt;%5&lt;main&gt;, подтверждено &lt;detail&gt;%6</source>
        <translation>Parameter &lt;detail&gt;%1 (%2%3 - %4)&lt;main&gt; confirmed with another value: sent &lt;detail&gt;%5&lt;main&gt;, confirmed &lt;detail&gt;%6</translation>
    </message>
    <message>
        <source>Параметр &lt;detail&gt;%1&lt;main&gt; не запрошен: его номер содержит &quot;;&quot;, CR или LF, и устройство выполнило бы текст после них</source>
        <translation>Parameter &lt;detail&gt;%1&lt;main&gt; not requested: its number contains &quot;;&quot;, CR or LF, and the device would run the text after them</translation>
    </message>
    <message>
        <source>Параметр &lt;detail&gt;%1&lt;main&gt; не записан: его номер или значение содержит &quot;;&quot;, CR или LF, и устройство выполнило бы текст после них</source>
        <translation>Parameter &lt;detail&gt;%1&lt;main&gt; not written: its number or value contains &quot;;&quot;, CR or LF, and the device would run the text after them</translation>
    </message>
    <message>
        <source>Ошибка получения параметра &lt;detail&gt;%1 (%2%3 - %4), &lt;note&gt;установлено значение  -&lt;detail&gt; %5</source>
        <translation>Error reading parameter &lt;detail&gt;%1 (%2%3 - %4), &lt;note&gt;value set to  -&lt;detail&gt; %5</translation>
    </message>
    <message>
        <source>Ошибка записи параметра &lt;detail&gt;%1 (%2%3 - %4) &lt;note&gt;в значение  - &lt;detail&gt; %5</source>
        <translation>Error writing parameter &lt;detail&gt;%1 (%2%3 - %4) &lt;note&gt;to the value  - &lt;detail&gt; %5</translation>
    </message>
    <message>
        <source>Нечего читать: ни один из выбранных параметров не найден</source>
        <translation>Nothing to read: none of the chosen parameters was found</translation>
    </message>
    <message>
        <source>Нечего записывать: ни один из выбранных параметров не найден</source>
        <translation>Nothing to write: none of the chosen parameters was found</translation>
    </message>
    <message>
        <source>Строка запросов при %1 одновременных запросах получила не все ответы: дальше не больше %2</source>
        <translation>A request line sent with %1 requests in flight did not get every answer: from now on at most %2</translation>
    </message>
    <message>
        <source>Повторный запрос параметров, потерянных устройством, по одному в строке: &lt;detail&gt;%1</source>
        <translation>Asking again, one per line, for the parameters the device lost: &lt;detail&gt;%1</translation>
    </message>
</context>
<context>
    <name>zr::CheckedWrite</name>
    <message>
        <source>Запись отменена: нет резервной копии (%1)</source>
        <translation>Write cancelled: no backup (%1)</translation>
    </message>
    <message>
        <source>Чтение значений устройства для сравнения с записываемыми</source>
        <translation>Reading the device&apos;s values to compare them with those to be written</translation>
    </message>
    <message>
        <source>Записываются только отличающиеся от устройства параметры: %1 из %2</source>
        <translation>Writing only the parameters that differ from the device: %1 of %2</translation>
    </message>
</context>
<context>
    <name>zr::CommandTable</name>
    <message>
        <source>Информация о состоянии модуля</source>
        <translation>Module status</translation>
    </message>
    <message>
        <source>Текущее GPS координаты и время</source>
        <translation>Current GPS position and time</translation>
    </message>
    <message>
        <source>Считать цифровые и аналоговые входы и выходы</source>
        <translation>Read the digital and analogue inputs and outputs</translation>
    </message>
    <message>
        <source>Период съёма по времени при выключенном зажигании 10 сек</source>
        <translation>Logging period with the ignition off: 10 s</translation>
    </message>
    <message>
        <source>Период съёма по времени при выключенном зажигании 600 сек</source>
        <translation>Logging period with the ignition off: 600 s</translation>
    </message>
    <message>
        <source>Удалить все записи сохраненные в FLASH</source>
        <translation>Delete all records stored in FLASH</translation>
    </message>
    <message>
        <source>Перезагрузить процессор</source>
        <translation>Restart the processor</translation>
    </message>
    <message>
        <source>Инициирует создание и отправку пакета с текущими координатами<byte value="xd"/>
(только для оборудования Калдер)</source>
        <translation>Builds and sends a packet with the current position<byte value="xd"/>
(Kalder equipment only)</translation>
    </message>
    <message>
        <source>Включить-выключить вывод отладочной информации<byte value="xd"/>
(только для оборудования Калдер)</source>
        <translation>Turns debug output on or off<byte value="xd"/>
(Kalder equipment only)</translation>
    </message>
</context>
<context>
    <name>zr::CompareActions</name>
    <message>
        <source>Сравнить с файлом…</source>
        <translation>Compare with a file…</translation>
    </message>
    <message>
        <source>Сравнить с устройством</source>
        <translation>Compare with the device</translation>
    </message>
    <message>
        <source>Сравнить документ с файлом конфигурации</source>
        <translation>Compare the document with a configuration file</translation>
    </message>
    <message>
        <source>Прочитать параметры документа из устройства в копию и сравнить</source>
        <translation>Read the document&apos;s parameters from the device into a copy and compare</translation>
    </message>
    <message>
        <source>Загрузите шаблон или конфигурацию !!!!</source>
        <translation>Load a template or a configuration!</translation>
    </message>
    <message>
        <source>Файл не прочитан: %1
%2</source>
        <translation>File not read: %1
%2</translation>
    </message>
    <message>
        <source>нет параметров</source>
        <translation>no parameters</translation>
    </message>
    <message>
        <source>Сравнение с устройством</source>
        <translation>Comparison with the device</translation>
    </message>
    <message>
        <source>Сравнение с файлом %1</source>
        <translation>Comparison with file %1</translation>
    </message>
    <message>
        <source>В устройстве</source>
        <translation>In the device</translation>
    </message>
    <message>
        <source>В файле</source>
        <translation>In the file</translation>
    </message>
    <message>
        <source>Дождитесь окончания чтения или записи устройства</source>
        <translation>Wait until reading or writing the device has finished</translation>
    </message>
    <message>
        <source>Взять значения устройства в документ</source>
        <translation>Take the device&apos;s values into the document</translation>
    </message>
    <message>
        <source>Взять значения файла в документ</source>
        <translation>Take the file&apos;s values into the document</translation>
    </message>
</context>
<context>
    <name>zr::CompareDialog</name>
    <message>
        <source>Сравнение</source>
        <translation>Comparison</translation>
    </message>
    <message>
        <source>Фильтр: номер, имя, группа, значение</source>
        <translation>Filter: number, name, group, value</translation>
    </message>
    <message>
        <source>Отметить все</source>
        <translation>Check all</translation>
    </message>
    <message>
        <source>Снять отметки</source>
        <translation>Uncheck all</translation>
    </message>
    <message>
        <source>Подставить в документ значения отмеченных строк</source>
        <translation>Put the values of the checked rows into the document</translation>
    </message>
    <message>
        <source>Записать в устройство значения документа для отмеченных строк</source>
        <translation>Write the document&apos;s values of the checked rows to the device</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Различаются: %1, только с одной стороны: %2</source>
        <translation>Different: %1, on one side only: %2</translation>
    </message>
    <message>
        <source>; показано: %1</source>
        <translation>; shown: %1</translation>
    </message>
    <message>
        <source>Записать в устройство значения документа</source>
        <translation>Write the document&apos;s values to the device</translation>
    </message>
</context>
<context>
    <name>zr::CompareTableModel</name>
    <message>
        <source>Другое значение</source>
        <translation>Another value</translation>
    </message>
    <message>
        <source>(нет)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>Номер</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Имя</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>В документе</source>
        <translation>In the document</translation>
    </message>
    <message>
        <source>Отметка</source>
        <translation>Check</translation>
    </message>
</context>
<context>
    <name>zr::ConfigBackup</name>
    <message>
        <source>не удалось создать папку %1</source>
        <translation>cannot create the folder %1</translation>
    </message>
    <message>
        <source>Резервная копия: чтение текущих значений устройства</source>
        <translation>Backup: reading the device&apos;s current values</translation>
    </message>
    <message>
        <source>чтение не началось</source>
        <translation>reading did not start</translation>
    </message>
    <message>
        <source>чтение остановлено</source>
        <translation>reading was stopped</translation>
    </message>
    <message>
        <source>устройство не ответило на параметры %1</source>
        <translation>the device did not answer parameters %1</translation>
    </message>
    <message>
        <source>Резервная копия сохранена: &lt;detail&gt;%1</source>
        <translation>Backup saved: &lt;detail&gt;%1</translation>
    </message>
    <message>
        <source>не удалось создать файл %1: %2</source>
        <translation>cannot create the file %1: %2</translation>
    </message>
</context>
<context>
    <name>zr::CsvExport</name>
    <message>
        <source>Таблица CSV (*.csv)</source>
        <translation>CSV table (*.csv)</translation>
    </message>
    <message>
        <source>Не удалось сохранить %1: %2</source>
        <translation>Could not save %1: %2</translation>
    </message>
</context>
<context>
    <name>zr::CustomCommandBox</name>
    <message>
        <source>Произвольная команда:</source>
        <translation>Custom command:</translation>
    </message>
</context>
<context>
    <name>zr::DeviceActions</name>
    <message>
        <source>Откройте порт!!!</source>
        <translation>Open the port!</translation>
    </message>
</context>
<context>
    <name>zr::DeviceStrip</name>
    <message>
        <source>Тип устройства</source>
        <translation>Device type</translation>
    </message>
    <message>
        <source>IMEI: </source>
        <translation>IMEI: </translation>
    </message>
    <message>
        <source>FW:</source>
        <translation>FW:</translation>
    </message>
</context>
<context>
    <name>zr::DocumentActions</name>
    <message>
        <source>Сохранить изменения?
<byte value="xd"/>ВНИМАНИЕ: сохранение в файл конфигурации не выполняется!!!</source>
        <translation>Save the changes?
<byte value="xd"/>NOTE: this does not save them to the configuration file!</translation>
    </message>
    <message>
        <source>Настройки </source>
        <translation>Settings </translation>
    </message>
    <message>
        <source>Конфигурация не сохранена в файл. Сохранить изменения?</source>
        <translation>The configuration has not been saved to a file. Save the changes?</translation>
    </message>
    <message>
        <source>Загрузите шаблон или конфигурацию !!!!</source>
        <translation>Load a template or a configuration!</translation>
    </message>
    <message>
        <source>Дождитесь окончания чтения или записи устройства</source>
        <translation>Wait until reading or writing the device has finished</translation>
    </message>
    <message>
        <source>Шаблон модели не загружен: дождитесь окончания чтения или записи устройства и повторите AutoDef</source>
        <translation>The model&apos;s template was not loaded: wait until reading or writing the device has finished and press AutoDef again</translation>
    </message>
    <message>
        <source>Файл не найден: %1
Он убран из списка последних файлов.</source>
        <translation>File not found: %1
It was taken off the list of recent files.</translation>
    </message>
</context>
<context>
    <name>zr::Journal</name>
    <message>
        <source>journal %1: %2</source>
        <translation>journal %1: %2</translation>
    </message>
    <message>
        <source>write it as postgresql://user@host[:port]/database</source>
        <translation>write it as postgresql://user@host[:port]/database</translation>
    </message>
    <message>
        <source>a password in the location would show on command lines; put it in PGPASSWORD or ~/.pgpass</source>
        <translation>a password in the location would show on command lines; put it in PGPASSWORD or ~/.pgpass</translation>
    </message>
    <message>
        <source>the Qt PostgreSQL driver is not installed (Debian: libqt6sql6-psql)</source>
        <translation>the Qt PostgreSQL driver is not installed (Debian: libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>the Qt SQLite driver is not installed (Debian: libqt6sql6-sqlite)</source>
        <translation>the Qt SQLite driver is not installed (Debian: libqt6sql6-sqlite)</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>cannot create the folder %1</translation>
    </message>
    <message>
        <source>the journal is not open</source>
        <translation>the journal is not open</translation>
    </message>
    <message>
        <source>give the path of an SQLite file or postgresql://user@host[:port]/database</source>
        <translation>give the path of an SQLite file or postgresql://user@host[:port]/database</translation>
    </message>
    <message>
        <source>there is no such file</source>
        <translation>there is no such file</translation>
    </message>
    <message>
        <source>it holds no journal</source>
        <translation>it holds no journal</translation>
    </message>
    <message>
        <source>no server named; %1</source>
        <translation>no server named; %1</translation>
    </message>
    <message>
        <source>the port &quot;%1&quot; is not a number from 1 to 65535; %2</source>
        <translation>the port &quot;%1&quot; is not a number from 1 to 65535; %2</translation>
    </message>
    <message>
        <source>no database named; %1</source>
        <translation>no database named; %1</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 is not a folder</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>the folder %1 does not exist</translation>
    </message>
</context>
<context>
    <name>zr::JournalPanel</name>
    <message>
        <source>IMEI:</source>
        <translation>IMEI:</translation>
    </message>
    <message>
        <source>С даты:</source>
        <translation>Since:</translation>
    </message>
    <message>
        <source>Результат:</source>
        <translation>Result:</translation>
    </message>
    <message>
        <source>Показать</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Сохранить CSV…</source>
        <translation>Save CSV…</translation>
    </message>
    <message>
        <source>все</source>
        <translation>all</translation>
    </message>
    <message>
        <source>все, кроме ok</source>
        <translation>all but ok</translation>
    </message>
    <message>
        <source>Журнал пока пуст.</source>
        <translation>The journal is empty so far.</translation>
    </message>
    <message>
        <source>Журнал не читается: %1</source>
        <translation>The journal cannot be read: %1</translation>
    </message>
    <message>
        <source>Строк: %1 (%2)</source>
        <translation>Rows: %1 (%2)</translation>
    </message>
    <message>
        <source>Сохранить журнал</source>
        <translation>Save the journal</translation>
    </message>
</context>
<context>
    <name>zr::JournalTableModel</name>
    <message>
        <source>Время (UTC)</source>
        <translation>Time (UTC)</translation>
    </message>
    <message>
        <source>Станция</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>IMEI</source>
        <translation>IMEI</translation>
    </message>
    <message>
        <source>Модель</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Прошивка</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Файл конфигурации</source>
        <translation>Configuration file</translation>
    </message>
    <message>
        <source>SHA-256 конфигурации</source>
        <translation>Configuration SHA-256</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Не подтверждены</source>
        <translation>Not confirmed</translation>
    </message>
    <message>
        <source>Резервная копия</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Секунд</source>
        <translation>Seconds</translation>
    </message>
</context>
<context>
    <name>zr::LineRun</name>
    <message>
        <source>Не выбран файл конфигурации.</source>
        <translation>No configuration file is chosen.</translation>
    </message>
    <message>
        <source>Файл конфигурации %1 не найден или не читается.</source>
        <translation>The configuration file %1 is missing or cannot be read.</translation>
    </message>
    <message>
        <source>%1 не является файлом конфигурации или не содержит параметров.</source>
        <translation>%1 is not a configuration file or holds no parameters.</translation>
    </message>
    <message>
        <source>и ещё %1</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>Файл %1 не прошёл проверку, ничего не записано:
%2</source>
        <translation>%1 does not pass its checks, nothing was written:
%2</translation>
    </message>
    <message>
        <source>Линия уже работает.</source>
        <translation>The line is already running.</translation>
    </message>
    <message>
        <source>Не отмечен ни один порт.</source>
        <translation>No port is checked.</translation>
    </message>
    <message>
        <source>Пароль устройства содержит «;», CR или LF.</source>
        <translation>The device password holds &quot;;&quot;, CR or LF.</translation>
    </message>
    <message>
        <source>Значения устройств не приняты, ничего не записано:
%1</source>
        <translation>The unit values were not accepted, nothing was written:
%1</translation>
    </message>
    <message>
        <source>Журнал %1: %2</source>
        <translation>Journal %1: %2</translation>
    </message>
    <message>
        <source>Журнал недоступен, линия не запущена: %1</source>
        <translation>The journal cannot be used, the line was not started: %1</translation>
    </message>
    <message>
        <source>«%1»: не номер параметра (четыре шестнадцатеричные цифры)</source>
        <translation>&quot;%1&quot;: not a parameter id (four hexadecimal digits)</translation>
    </message>
    <message>
        <source>%1: номер встречается %2 раз</source>
        <translation>%1: the id occurs %2 times</translation>
    </message>
    <message>
        <source>%1: значение содержит «;», CR или LF</source>
        <translation>%1: the value holds &quot;;&quot;, CR or LF</translation>
    </message>
    <message>
        <source>%1: значение «%2» недопустимо</source>
        <translation>%1: the value &quot;%2&quot; is not valid</translation>
    </message>
</context>
<context>
    <name>zr::LineSettingsPanel</name>
    <message>
        <source>Настройки линии</source>
        <translation>Line settings</translation>
    </message>
    <message>
        <source>Файл конфигурации:</source>
        <translation>Configuration file:</translation>
    </message>
    <message>
        <source>Значения устройств (CSV):</source>
        <translation>Unit values (CSV):</translation>
    </message>
    <message>
        <source>не обязательно</source>
        <translation>optional</translation>
    </message>
    <message>
        <source>Порты:</source>
        <translation>Ports:</translation>
    </message>
    <message>
        <source>Обновить список портов в системе</source>
        <translation>Refresh the list of ports</translation>
    </message>
    <message>
        <source>Папка резервных копий:</source>
        <translation>Backup folder:</translation>
    </message>
    <message>
        <source>Журнал:</source>
        <translation>Journal:</translation>
    </message>
    <message>
        <source>Файл SQLite или postgresql://пользователь@сервер/база; пусто — файл по умолчанию</source>
        <translation>An SQLite file or postgresql://user@host/database; empty: the default file</translation>
    </message>
    <message>
        <source>Повторов для параметров без ответа:</source>
        <translation>Retries for unanswered parameters:</translation>
    </message>
    <message>
        <source>Одновременных запросов к устройству:</source>
        <translation>Requests to the device at once:</translation>
    </message>
    <message>
        <source>Проверять после записи</source>
        <translation>Verify after writing</translation>
    </message>
    <message>
        <source>Режим станции: ждать следующий трекер на порту</source>
        <translation>Station mode: wait for the next tracker on the port</translation>
    </message>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Значения устройств</source>
        <translation>Unit values</translation>
    </message>
    <message>
        <source>Таблица CSV (*.csv)</source>
        <translation>CSV table (*.csv)</translation>
    </message>
    <message>
        <source>Все файлы (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Файл конфигурации</source>
        <translation>Configuration file</translation>
    </message>
    <message>
        <source>Файлы конфигурации (%1)</source>
        <translation>Configuration files (%1)</translation>
    </message>
</context>
<context>
    <name>zr::LineWindow</name>
    <message>
        <source>Производственная линия</source>
        <translation>Production line</translation>
    </message>
    <message>
        <source>Старт</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Результаты смены</source>
        <translation>Shift results</translation>
    </message>
    <message>
        <source>Сохранить CSV…</source>
        <translation>Save CSV…</translation>
    </message>
    <message>
        <source>Журнал</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Строка журнала для %1 не записана: %2</source>
        <translation>The journal row for %1 was not written: %2</translation>
    </message>
    <message>
        <source>Сохранить результаты смены</source>
        <translation>Save the shift results</translation>
    </message>
    <message>
        <source>Линия работает</source>
        <translation>The line is running</translation>
    </message>
    <message>
        <source>Остановка…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>Линия остановлена</source>
        <translation>The line is stopped</translation>
    </message>
    <message>
        <source>ok: %1   не ok: %2   устройств в час: %3</source>
        <translation>ok: %1   not ok: %2   units an hour: %3</translation>
    </message>
    <message>
        <source>Настройки не сохранены: %1</source>
        <translation>The settings were not saved: %1</translation>
    </message>
</context>
<context>
    <name>zr::LogFile</name>
    <message>
        <source>Не удалось открыть файл журнала %1: %2</source>
        <translation>Cannot open the log file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать в файл журнала %1: %2</source>
        <translation>Cannot write to the log file %1: %2</translation>
    </message>
</context>
<context>
    <name>zr::LogPages</name>
    <message>
        <source>Лог</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Ответы устройства</source>
        <translation>Device replies</translation>
    </message>
    <message>
        <source>Вырезать</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Выделить все</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Конфигурация</source>
        <translation>Configuration</translation>
    </message>
</context>
<context>
    <name>zr::MainWindow</name>
    <message>
        <source>Демо: виртуальный трекер на порту %1. Откройте порт, нажмите AutoDef, затем Прочитать.</source>
        <translation>Demo: virtual tracker on port %1. Open the port, press AutoDef, then Read.</translation>
    </message>
    <message>
        <source>Загрузите шаблон или конфигурацию !!!!</source>
        <translation>Load a template or a configuration!</translation>
    </message>
    <message>
        <source>Сравнить</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Сохранено: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>Открыто: %1</source>
        <translation>Opened: %1</translation>
    </message>
    <message>
        <source>Порт %1 не открылся: проверьте, что адаптер подключён и порт не занят другой программой</source>
        <translation>Port %1 did not open: check that the adapter is plugged in and that no other program holds the port</translation>
    </message>
</context>
<context>
    <name>zr::ParameterEditor</name>
    <message>
        <source>Устанавливаемое значение не корректно</source>
        <translation>The value is not valid</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Подтвердить изменение параметра</source>
        <translation>Apply the change to the parameter</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Отменить изменение параметра</source>
        <translation>Discard the change to the parameter</translation>
    </message>
    <message>
        <source>Значение:</source>
        <translation>Value:</translation>
    </message>
    <message>
        <source>Номер:</source>
        <translation>Number:</translation>
    </message>
    <message>
        <source>Имя:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Описание:</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>События</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>Выключен</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Включен</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Вход в диапазон</source>
        <translation>Entering the range</translation>
    </message>
    <message>
        <source>Выход из диапазона</source>
        <translation>Leaving the range</translation>
    </message>
    <message>
        <source>Вход/выход в/из диапазона</source>
        <translation>Entering or leaving the range</translation>
    </message>
    <message>
        <source>Мониторинг</source>
        <translation>Monitoring</translation>
    </message>
    <message>
        <source>Мониторинг и возврат в диапазон</source>
        <translation>Monitoring and return to the range</translation>
    </message>
    <message>
        <source>Мониторинг и выход из диапазона</source>
        <translation>Monitoring and leaving the range</translation>
    </message>
    <message>
        <source>Мониторинг и возврат/выход в/из диапазона</source>
        <translation>Monitoring and return to or leaving the range</translation>
    </message>
    <message>
        <source>Изменение на дельту</source>
        <translation>Change by delta</translation>
    </message>
    <message>
        <source>Изменение на дельту и мониторинг</source>
        <translation>Change by delta and monitoring</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Приоритет</source>
        <translation>Priority</translation>
    </message>
    <message>
        <source>Верхний порог</source>
        <translation>Upper threshold</translation>
    </message>
    <message>
        <source>Нижний порог</source>
        <translation>Lower threshold</translation>
    </message>
    <message>
        <source>Тип события</source>
        <translation>Event type</translation>
    </message>
    <message>
        <source>Усреднение</source>
        <translation>Averaging</translation>
    </message>
    <message>
        <source>Сбросить по умолчанию</source>
        <translation>Reset to default</translation>
    </message>
    <message>
        <source>Подставить значение из шаблона модели; сохраняется кнопкой «Применить»</source>
        <translation>Put in the value from the model&apos;s template; the Apply button stores it</translation>
    </message>
</context>
<context>
    <name>zr::ParameterTreeModel</name>
    <message>
        <source>По умолчанию: %1</source>
        <translation>Default: %1</translation>
    </message>
    <message>
        <source>Не прочитан из устройства: значение подставлено</source>
        <translation>Not read from the device: the value is a substitute</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Номер</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>zr::PortStrip</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>zr::PortTile</name>
    <message>
        <source>Ожидание трекера</source>
        <translation>Waiting for a tracker</translation>
    </message>
    <message>
        <source>IMEI:</source>
        <translation>IMEI:</translation>
    </message>
    <message>
        <source>Модель:</source>
        <translation>Model:</translation>
    </message>
    <message>
        <source>Время, с:</source>
        <translation>Time, s:</translation>
    </message>
    <message>
        <source>Определение устройства</source>
        <translation>Identifying</translation>
    </message>
    <message>
        <source>Резервное копирование</source>
        <translation>Backing up</translation>
    </message>
    <message>
        <source>Запись %1 %</source>
        <translation>Writing %1 %</translation>
    </message>
    <message>
        <source>Проверка</source>
        <translation>Checking</translation>
    </message>
    <message>
        <source>Результат: %1</source>
        <translation>Result: %1</translation>
    </message>
    <message>
        <source>Параметры не подтверждены: %1</source>
        <translation>Parameters not confirmed: %1</translation>
    </message>
    <message>
        <source>Уже настроен, пропущен</source>
        <translation>Already provisioned, skipped</translation>
    </message>
    <message>
        <source>Остановлено</source>
        <translation>Stopped</translation>
    </message>
</context>
<context>
    <name>zr::QtOperatorPrompts</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>zr::QuickCommandPanel</name>
    <message>
        <source>Команды</source>
        <translation>Commands</translation>
    </message>
</context>
<context>
    <name>zr::QuickCommandRunner</name>
    <message>
        <source>Устройство не назвало свой IMEI. Отправить ему команду «%1»? Её действие нельзя отменить.</source>
        <translation>The device did not give its IMEI. Send it the command “%1”? What it does cannot be undone.</translation>
    </message>
    <message>
        <source>Отправить команду «%1» устройству с IMEI %2? Её действие нельзя отменить.</source>
        <translation>Send the command “%1” to the device with IMEI %2? What it does cannot be undone.</translation>
    </message>
</context>
<context>
    <name>zr::ReadReporter</name>
    <message>
        <source>Связь потеряна: прочитано %1 из %2</source>
        <translation>Connection lost: %1 of %2 read</translation>
    </message>
    <message>
        <source>Чтение остановлено: %1 из %2</source>
        <translation>Read stopped: %1 of %2</translation>
    </message>
</context>
<context>
    <name>zr::ResponseDispatcher</name>
    <message>
        <source>Строка от устройства длиннее %1 байт отброшена</source>
        <translation>A line from the device longer than %1 bytes was dropped</translation>
    </message>
    <message>
        <source>Ошибка при обработке ответа устройства: %1</source>
        <translation>Error handling the device reply: %1</translation>
    </message>
    <message>
        <source>Получено значение параметра без запроса - &lt;detail&gt;%1</source>
        <translation>Parameter value received without a request - &lt;detail&gt;%1</translation>
    </message>
    <message>
        <source>Данное значение будет отброшено </source>
        <translation>This value will be dropped </translation>
    </message>
</context>
<context>
    <name>zr::SafeWriter</name>
    <message>
        <source>Запись проверена: совпадают все %1</source>
        <translation>Write checked: all %1 match</translation>
    </message>
    <message>
        <source>Запись проверена: несовпадений %1, без ответа %2</source>
        <translation>Write checked: %1 different, %2 unanswered</translation>
    </message>
</context>
<context>
    <name>zr::SerialLink</name>
    <message>
        <source>Порт открыт (%1)</source>
        <translation>Port open (%1)</translation>
    </message>
    <message>
        <source>Порт закрыт</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>Связь с портом потеряна</source>
        <translation>Connection to the port lost</translation>
    </message>
</context>
<context>
    <name>zr::SettingsDialog</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Максимальное количество параметров в одном запросе к устройству:</source>
        <translation>Most parameters in one request to the device:</translation>
    </message>
    <message>
        <source>Максимальная длина строки при формировании запросов к устройству:</source>
        <translation>Longest request line sent to the device:</translation>
    </message>
    <message>
        <source>Длительность ожидания ответа на каждый параметр (мсек):</source>
        <translation>Time to wait for each parameter (ms):</translation>
    </message>
    <message>
        <source>Одновременных запросов к устройству:</source>
        <translation>Requests to the device at once:</translation>
    </message>
    <message>
        <source>Скорость порта</source>
        <translation>Port speed</translation>
    </message>
    <message>
        <source>Для изменения закройте порт</source>
        <translation>Close the port to change it</translation>
    </message>
    <message>
        <source>Пароль к устройству</source>
        <translation>Device password</translation>
    </message>
    <message>
        <source>ОК</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Сколько строк запросов отправлять, не дожидаясь ответа на предыдущие.
1 - следующая строка уходит только после ответа на предыдущую (как всегда).
Больше 1 - линия занята в обе стороны, чтение и запись идут быстрее.
Входной буфер устройства мал: если при значении больше 1 остаются параметры без ответа,
которые при 1 читаются, верните 1.</source>
        <translation>How many request lines to send without waiting for the replies to the earlier ones.
1 - the next line goes only after the previous one is answered (as always).
More than 1 - the line is busy both ways; reading and writing are faster.
The device has a small input buffer: if parameters stay unanswered with more than 1
that are read with 1, set it back to 1.</translation>
    </message>
    <message>
        <source>Безопасная запись</source>
        <translation>Safe writing</translation>
    </message>
    <message>
        <source>Проверять после записи (прочитать записанное и сравнить)</source>
        <translation>Check after writing (read back what was written and compare)</translation>
    </message>
    <message>
        <source>Сохранять резервную копию устройства перед записью</source>
        <translation>Save a backup of the device before writing</translation>
    </message>
    <message>
        <source>Папка резервных копий:</source>
        <translation>Backup folder:</translation>
    </message>
    <message>
        <source>Повторов для параметров без ответа:</source>
        <translation>Retries for unanswered parameters:</translation>
    </message>
    <message>
        <source>Сколько раз переспросить параметр, не получивший ответа при чтении или записи,
отдельной строкой. 0 - не переспрашивать (как всегда).</source>
        <translation>How many times to ask again, on a line of its own, for a parameter left unanswered
while reading or writing. 0 - do not ask again (as always).</translation>
    </message>
    <message>
        <source>После записи прочитать записанные параметры из устройства и сравнить.
Несовпадения выводятся красным и предлагаются в таблице сравнения.</source>
        <translation>After writing, read the written parameters back from the device and compare.
Differences are shown in red and offered in the comparison table.</translation>
    </message>
    <message>
        <source>Пусто - папка по умолчанию</source>
        <translation>Empty - the default folder</translation>
    </message>
    <message>
        <source>Язык системы</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>Пароль не может содержать «;», CR или LF: на них команда пароля закончилась бы, а остаток ушёл бы в устройство отдельными командами.</source>
        <translation>The password cannot hold &quot;;&quot;, CR or LF: the password command would end there, and the rest would go to the device as commands of their own.</translation>
    </message>
    <message>
        <source>Записывать только отличающиеся</source>
        <translation>Write only the differing values</translation>
    </message>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Авто - начать с 2 и расширять до 4, пока устройство отвечает на каждую строку; при первой
строке без полного ответа вернуться к наибольшему значению без потерь и переспросить потерянное.</source>
        <translation>Auto - start at 2 and widen up to 4 while the device answers every line; at the first line
without every answer go back to the widest value without losses and ask again for what was lost.</translation>
    </message>
    <message>
        <source>Перед записью прочитать значения устройства (или взять их из резервной копии) и отправить
только отличающиеся параметры; после записи прочитать и сравнить все параметры.</source>
        <translation>Before writing, read the device&apos;s values (or take them from the backup) and send
only the parameters that differ; after writing, read back and compare every parameter.</translation>
    </message>
    <message>
        <source>Спрашивать подтверждение перед Delete records и CPU Reset</source>
        <translation>Ask before Delete records and CPU Reset</translation>
    </message>
</context>
<context>
    <name>zr::ShiftResultsModel</name>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>IMEI</source>
        <translation>IMEI</translation>
    </message>
    <message>
        <source>Модель</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Прошивка</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Не подтверждены</source>
        <translation>Not confirmed</translation>
    </message>
    <message>
        <source>Резервная копия</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Секунд</source>
        <translation>Seconds</translation>
    </message>
</context>
<context>
    <name>zr::TreeColumnChoice</name>
    <message>
        <source>Номер</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Показать номер параметра в дереве</source>
        <translation>Show the parameter&apos;s number in the tree</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Показать значение параметра в дереве</source>
        <translation>Show the parameter&apos;s value in the tree</translation>
    </message>
</context>
<context>
    <name>zr::TreeFilterBar</name>
    <message>
        <source>Поиск: имя, номер, описание, значение</source>
        <translation>Search: name, number, description, value</translation>
    </message>
    <message>
        <source>Поиск параметра (Ctrl+F), Esc очищает</source>
        <translation>Find a parameter (Ctrl+F), Esc clears</translation>
    </message>
    <message>
        <source>Только изменённые</source>
        <translation>Changed only</translation>
    </message>
    <message>
        <source>Показать только параметры, отличающиеся от шаблона</source>
        <translation>Show only the parameters that differ from the template</translation>
    </message>
    <message>
        <source>Найдено: %1</source>
        <translation>Found: %1</translation>
    </message>
    <message>
        <source>Только непрочитанные</source>
        <translation>Only not read</translation>
    </message>
    <message>
        <source>Показать только параметры, которые устройство не прислало: в них подставлено значение</source>
        <translation>Show only the parameters the device did not send: they hold a substitute value</translation>
    </message>
</context>
<context>
    <name>zr::UnansweredRetry</name>
    <message>
        <source>Повторный запрос параметров без ответа (%1 из %2): &lt;detail&gt;%3</source>
        <translation>Asking again for unanswered parameters (%1 of %2): &lt;detail&gt;%3</translation>
    </message>
</context>
<context>
    <name>zr::ValueHint</name>
    <message>
        <source>строка</source>
        <translation>text</translation>
    </message>
    <message>
        <source>целое</source>
        <translation>whole number</translation>
    </message>
    <message>
        <source>%1 байт</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>по умолчанию %1</source>
        <translation>default %1</translation>
    </message>
    <message>
        <source>«;» и перевод строки недопустимы</source>
        <translation>“;” and line breaks are not allowed</translation>
    </message>
    <message>
        <source>Длина %1 байт, допустимо от %2 до %3</source>
        <translation>Length %1 bytes, allowed %2 to %3</translation>
    </message>
    <message>
        <source>Нужно целое число</source>
        <translation>A whole number is needed</translation>
    </message>
    <message>
        <source>Нужно число от %1 до %2</source>
        <translation>A number from %1 to %2 is needed</translation>
    </message>
</context>
<context>
    <name>zr::WindowActions</name>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Открыть порт</source>
        <translation>Open the port</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Закрыть порт</source>
        <translation>Close the port</translation>
    </message>
    <message>
        <source>Обновить список портов в системе</source>
        <translation>Refresh the list of ports</translation>
    </message>
    <message>
        <source>Прочитать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Прочитать конфигурацию из устройства</source>
        <translation>Read the configuration from the device</translation>
    </message>
    <message>
        <source>Прочитать настройку параметра из устройства</source>
        <translation>Read the parameter&apos;s setting from the device</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Записать конфигурацию в устройство</source>
        <translation>Write the configuration to the device</translation>
    </message>
    <message>
        <source>Записать настройку параметра в устройство</source>
        <translation>Write the parameter&apos;s setting to the device</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Прекратить выполнение текущей операции</source>
        <translation>Stop the current operation</translation>
    </message>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Авто определение типа устройства, IMEI, версии прошивки</source>
        <translation>Detect the device type, IMEI and firmware version</translation>
    </message>
    <message>
        <source>Отправить</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Отправить произвольную команду на устройство</source>
        <translation>Send a custom command to the device</translation>
    </message>
    <message>
        <source>Загрузить файл конфигурации</source>
        <translation>Load a configuration file</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Сохранить конфигурацию в файл</source>
        <translation>Save the configuration to a file</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Настройки программы</source>
        <translation>Program settings</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Производственная линия…</source>
        <translation>Production line…</translation>
    </message>
    <message>
        <source>Настройка трекеров на нескольких портах сразу, в отдельном окне</source>
        <translation>Configure trackers on several ports at once, in a window of its own</translation>
    </message>
    <message>
        <source>Сохранить как…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>Сохранить конфигурацию в новый файл</source>
        <translation>Save the configuration to a new file</translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation>Device</translation>
    </message>
</context>
<context>
    <name>zr::WriteReporter</name>
    <message>
        <source>Связь потеряна: записано %1 из %2</source>
        <translation>Connection lost: %1 of %2 written</translation>
    </message>
    <message>
        <source>Запись остановлена: %1 из %2</source>
        <translation>Write stopped: %1 of %2</translation>
    </message>
    <message>
        <source>Запись окончена, проверка записи остановлена</source>
        <translation>Write finished, its check stopped</translation>
    </message>
    <message>
        <source>Устройство не приняло значения: %1</source>
        <translation>The device refused the values of: %1</translation>
    </message>
</context>
<context>
    <name>zr::WriteVerifier</name>
    <message>
        <source>Проверка записи: чтение записанных параметров</source>
        <translation>Checking the write: reading the written parameters</translation>
    </message>
    <message>
        <source>Параметр &lt;detail&gt;%1 (%2)&lt;main&gt; не совпадает: записано &lt;detail&gt;&quot;%3&quot;&lt;main&gt;, в устройстве &lt;detail&gt;&quot;%4&quot;</source>
        <translation>Parameter &lt;detail&gt;%1 (%2)&lt;main&gt; does not match: written &lt;detail&gt;&quot;%3&quot;&lt;main&gt;, in the device &lt;detail&gt;&quot;%4&quot;</translation>
    </message>
    <message>
        <source>Проверка записи: все %1 параметров совпадают</source>
        <translation>Checking the write: all %1 parameters match</translation>
    </message>
    <message>
        <source>Проверка записи: несовпадений - %1, без ответа - %2</source>
        <translation>Checking the write: %1 different, %2 unanswered</translation>
    </message>
</context>
<context>
    <name>zr::session::StationLoop</name>
    <message>
        <source>порт не открывается: %1</source>
        <translation>the port cannot be opened: %1</translation>
    </message>
    <message>
        <source>порт пропал (%1)</source>
        <translation>the port went away (%1)</translation>
    </message>
    <message>
        <source>причина не названа</source>
        <translation>no reason given</translation>
    </message>
    <message>
        <source>ни одно устройство не ответило на опознание</source>
        <translation>no device answers the identification</translation>
    </message>
</context>
<context>
    <name>zr::session::UnitRound</name>
    <message>
        <source>причина не названа</source>
        <translation>no reason given</translation>
    </message>
    <message>
        <source>остановлено до записи; ничего не записано</source>
        <translation>stopped before the write; nothing was written</translation>
    </message>
    <message>
        <source>порт пропал (%1)</source>
        <translation>the port went away (%1)</translation>
    </message>
    <message>
        <source>ни одно устройство не ответило на опознание</source>
        <translation>no device answers the identification</translation>
    </message>
    <message>
        <source>устройство — %1, файл — для %2; ничего не записано</source>
        <translation>the device is a %1, the file is for a %2; nothing was written</translation>
    </message>
    <message>
        <source>модель не опознана</source>
        <translation>model not recognised</translation>
    </message>
    <message>
        <source>устройство не назвало IMEI, а своих значений без него не найти; ничего не записано</source>
        <translation>the device did not tell its IMEI, and a unit&apos;s own values are found by it; nothing was written</translation>
    </message>
    <message>
        <source>для IMEI %1 нет строки в файле значений устройств; ничего не записано</source>
        <translation>the unit values have no row for IMEI %1; nothing was written</translation>
    </message>
    <message>
        <source>%1 во время резервной копии; ничего не записано</source>
        <translation>%1 during the backup; nothing was written</translation>
    </message>
    <message>
        <source>остановлено во время резервной копии; ничего не записано</source>
        <translation>stopped during the backup; nothing was written</translation>
    </message>
    <message>
        <source>нет резервной копии, ничего не записано: %1</source>
        <translation>no backup, nothing written: %1</translation>
    </message>
    <message>
        <source>%1 во время записи</source>
        <translation>%1 during the write</translation>
    </message>
    <message>
        <source>порт отказал во время записи</source>
        <translation>the port failed during the write</translation>
    </message>
    <message>
        <source>устройство перестало отвечать</source>
        <translation>the device stopped answering</translation>
    </message>
    <message>
        <source>остановлено</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>устройство не подтвердило параметры</source>
        <translation>parameters not confirmed by the device</translation>
    </message>
    <message>
        <source>параметры при чтении обратно отличаются</source>
        <translation>parameters differ when read back</translation>
    </message>
</context>
<context>
    <name>zr::session::UnitValues</name>
    <message>
        <source>%1: это папка, а не файл значений</source>
        <translation>%1: a folder, not a unit values file</translation>
    </message>
    <message>
        <source>%1: файл не открывается: %2</source>
        <translation>%1: the file cannot be opened: %2</translation>
    </message>
    <message>
        <source>%1: файл больше 64 МБ</source>
        <translation>%1: the file is larger than 64 MB</translation>
    </message>
    <message>
        <source>кавычки поля не закрыты до конца файла</source>
        <translation>a quoted field is not closed before the end of the file</translation>
    </message>
    <message>
        <source>текст не в кодировке UTF-8</source>
        <translation>the text is not UTF-8</translation>
    </message>
    <message>
        <source>нет заголовка: первая строка — imei и номера параметров</source>
        <translation>no header: the first line is imei and the parameter ids</translation>
    </message>
    <message>
        <source>первый столбец заголовка должен называться imei</source>
        <translation>the first column of the header must be imei</translation>
    </message>
    <message>
        <source>номер параметра должен состоять из четырёх шестнадцатеричных цифр</source>
        <translation>a parameter id must be four hexadecimal digits</translation>
    </message>
    <message>
        <source>номер параметра повторяется в заголовке</source>
        <translation>the parameter id is repeated in the header</translation>
    </message>
    <message>
        <source>такого параметра нет в файле конфигурации</source>
        <translation>the configuration file has no such parameter</translation>
    </message>
    <message>
        <source>в заголовке нет ни одного номера параметра</source>
        <translation>the header names no parameter id</translation>
    </message>
    <message>
        <source>в строке %1 полей, в заголовке %2</source>
        <translation>the line has %1 fields, the header %2</translation>
    </message>
    <message>
        <source>IMEI «%1» — не 15 десятичных цифр</source>
        <translation>IMEI &quot;%1&quot; is not 15 decimal digits</translation>
    </message>
    <message>
        <source>IMEI %1 уже был в строке %2</source>
        <translation>IMEI %1 was given on line %2 already</translation>
    </message>
    <message>
        <source>значение содержит «;», CR или LF</source>
        <translation>the value holds &quot;;&quot;, CR or LF</translation>
    </message>
    <message>
        <source>значение «%1» не подходит параметру (тип %2, от %3 до %4)</source>
        <translation>the value &quot;%1&quot; does not fit the parameter (type %2, %3 to %4)</translation>
    </message>
</context>
</TS>
