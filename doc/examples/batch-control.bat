|                |SPACE      |The control commands: SPACE writes an empty line to the log|
|CRT0001         |QCRTDTAQ   |A LIFO queue|EXCTRL|SYSA|64|1|0|0|0|Tarnel example: control commands|
|                |SKIPON     |The lines up to SKIPOFF are passed over|
|SKP0002         |QDLTDTAQ   |Not run: skipped|EXCTRL|SYSA|
|                |STOP       |Not run either: even STOP is skipped|
|                |SKIPOFF    |Lines run again from here|
|SND0003         |QSNDDTAQ   |Sent first|EXCTRL|3|SYSA|ONE|
|SND0004         |QSNDDTAQ   |Sent second|EXCTRL|3|SYSA|TWO|
|RIM0005         |QRCVIMDQ   |A receive request: LIFO gives TWO|EXCTRL|SYSA|0|0|
|RDT0006         |QRCVDATA   |Its entry|EXCTRL|SYSA|
|RCV0007         |QRCVDTAQ   |Then ONE|EXCTRL|SYSA|0|0|
|MOD0008         |QSETMODE   |Conversion mode 1: EBCDIC on the host|SYSA|1|
|MOD0009         |QSETMODE   |And back to 0|SYSA|0|
|                |           |A line whose command column is blank does nothing|
|DLT0010         |QDLTDTAQ   |Delete the queue|EXCTRL|SYSA|
|                |STOP       |The run ends here|
|NOT0011         |QBOGUS     |Never read: after STOP|
